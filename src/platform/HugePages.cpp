#include "platform/HugePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace drevan::platform {
namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";
// Set in the restarted process: it never restarts again, whatever glibc made of the
// tunable (a program with raised rights, for one, gets its tunables dropped).
// Its value keeps the GLIBC_TUNABLES the program was given: "was:" and the text, or "1"
// when there were none.
constexpr const char* kMarker = "DREVAN_HUGEPAGES_RESTARTED";
constexpr const char* kWas = "was:";

std::string kernelSetting() {
    std::string text;
    if (FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re")) {
        char buffer[128];
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        text.assign(buffer, n);
    }
    return text;
}

} // namespace

HugePagePlan hugePagePlan(const char* kernel, const char* tunables, const char* marker, const char* optOut) {
    if (marker || (optOut && *optOut && std::strcmp(optOut, "0") != 0)) return HugePagePlan::AsIs;
    // "always [madvise] never": the bracketed word is the one in force.
    if (!kernel || !std::strstr(kernel, "[madvise]")) return HugePagePlan::AsIs;
    if (tunables && std::strstr(tunables, kTunable)) return HugePagePlan::AsIs;
    return HugePagePlan::Restart;
}

void restartWithHugePages(char** argv) {
    if (const char* marker = std::getenv(kMarker)) {
        // glibc has read its tunables by now: the environment goes back to what it was,
        // so that programs started from here get the user's own.
        const std::string given = marker;
        ::unsetenv(kMarker);
        if (given.rfind(kWas, 0) == 0)
            ::setenv("GLIBC_TUNABLES", given.c_str() + std::strlen(kWas), 1);
        else
            ::unsetenv("GLIBC_TUNABLES");
        return;
    }
    const std::string kernel = kernelSetting();
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (hugePagePlan(kernel.c_str(), tunables, nullptr, std::getenv("DREVAN_NO_HUGEPAGES")) !=
        HugePagePlan::Restart)
        return;
    const bool hadTunables = tunables != nullptr;
    const std::string before = hadTunables ? tunables : std::string();
    std::string wanted = before;
    if (!wanted.empty()) wanted.append(":");
    wanted.append(kTunable).append("=1");
    const std::string marker = hadTunables ? std::string(kWas) + before : std::string("1");
    if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0 || ::setenv(kMarker, marker.c_str(), 1) != 0)
        return;
    // The program file by its path: a tool that runs the program under its own control
    // (a debugger, valgrind) answers this path with the program's, where the link itself
    // would start the tool.
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        ::execv(self, argv);
    }
    // Still here: the program could not be started again; it goes on without huge pages
    // and with the environment it was given.
    ::unsetenv(kMarker);
    if (hadTunables)
        ::setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

} // namespace drevan::platform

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
constexpr const char* kMarker = "DREVAN_HUGEPAGES_RESTARTED";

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
        (void)marker;
        ::unsetenv(kMarker);
        return;
    }
    const std::string kernel = kernelSetting();
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (hugePagePlan(kernel.c_str(), tunables, nullptr, std::getenv("DREVAN_NO_HUGEPAGES")) !=
        HugePagePlan::Restart)
        return;
    std::string wanted;
    if (tunables && *tunables) wanted.append(tunables).append(":");
    wanted.append(kTunable).append("=1");
    const std::string before = tunables ? tunables : std::string();
    const bool hadTunables = tunables != nullptr;
    if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0 || ::setenv(kMarker, "1", 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Still here: the program could not be started again; it goes on without huge pages
    // and with the environment it was given.
    ::unsetenv(kMarker);
    if (hadTunables)
        ::setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

} // namespace drevan::platform

/*
 * Removes the capabilities that override file permissions and ownership from the thread's
 * effective set for as long as an object lives. It uses the raw capget and capset system calls
 * with the version 3 layout, which holds two 32-bit data words.
 */
#include "FileRights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {
// The capabilities that let root past file permissions and ownership.
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool getCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace

WithoutFileRights::WithoutFileRights() {
    __user_cap_data_struct data[2] = {};
    if (!getCaps(data)) return;
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    // Capability n is bit n % 32 of word n / 32; for example, capability 33 is bit 1 of the second
    // word.
    for (int cap : kOverrides)
        data[cap / 32].effective &= ~(1u << (cap % 32));
    // The set is written only if it changed. For a thread that lacks these rights nothing is
    // written and m_lowered stays false, yet active() is true.
    if (data[0].effective != m_saved[0] || data[1].effective != m_saved[1]) {
        if (!setCaps(data)) return;
        m_lowered = true;
    }
    m_active = true;
}

WithoutFileRights::~WithoutFileRights() {
    // Only the saved effective words are put back over the current sets; the permitted and
    // inheritable sets stay as they are.
    if (!m_lowered) return;
    __user_cap_data_struct data[2] = {};
    if (!getCaps(data)) return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    setCaps(data);
}

} // namespace testsupport

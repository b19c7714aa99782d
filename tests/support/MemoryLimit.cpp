/*
 * Sets the soft address-space limit (RLIMIT_AS) to what the process maps now plus a margin, and
 * restores the earlier limit on destruction. A build with AddressSanitizer sets nothing.
 */
#include "MemoryLimit.h"

#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define DREVAN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DREVAN_ASAN 1
#endif
#endif

namespace testsupport {

#ifndef DREVAN_ASAN
namespace {
// The address space the process maps now, from /proc/self/statm (in pages).
qint64 mappedBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(0).toLongLong(&ok);
    // The first field of statm is the total size in pages; for example, 51200 pages of 4096 bytes
    // give 200 MiB.
    return ok ? pages * sysconf(_SC_PAGESIZE) : -1;
}
} // namespace
#endif

MemoryLimit::MemoryLimit(qint64 extraBytes) {
#ifndef DREVAN_ASAN
    rlimit saved{};
    if (getrlimit(RLIMIT_AS, &saved) != 0) return;
    const qint64 now = mappedBytes();
    if (now < 0) return;
    rlimit limit = saved;
    // For example, 200 MiB mapped now plus an extraBytes of 64 MiB gives a soft limit of 264 MiB.
    limit.rlim_cur = rlim_t(now + extraBytes);
    // A soft limit may not exceed the hard limit, so it is clamped to it.
    if (saved.rlim_max != RLIM_INFINITY && limit.rlim_cur > saved.rlim_max) limit.rlim_cur = saved.rlim_max;
    if (setrlimit(RLIMIT_AS, &limit) != 0) return;
    // The old limits are saved only after setrlimit succeeds, so the destructor restores only a
    // limit that was actually changed.
    m_savedCur = saved.rlim_cur;
    m_savedMax = saved.rlim_max;
    m_active = true;
#else
    Q_UNUSED(extraBytes);
#endif
}

MemoryLimit::~MemoryLimit() {
    if (!m_active) return;
    rlimit saved{rlim_t(m_savedCur), rlim_t(m_savedMax)};
    setrlimit(RLIMIT_AS, &saved);
}

} // namespace testsupport

#pragma once
#include <QtGlobal>

namespace testsupport {

// While an object of this class lives, the process may map at most `extraBytes` more
// address space than it holds now: an allocation past that fails (std::bad_alloc), so a
// reader that believes a size field of gigabytes fails the test instead of passing on a
// machine with memory to spare. AddressSanitizer reserves its shadow memory as address
// space, so under it no limit is set and active() says so.
class MemoryLimit {
  public:
    explicit MemoryLimit(qint64 extraBytes);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;
    bool active() const { return m_active; }

  private:
    bool m_active = false;
    unsigned long long m_savedCur = 0, m_savedMax = 0;
};

} // namespace testsupport

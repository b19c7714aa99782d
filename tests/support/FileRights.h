#pragma once

namespace testsupport {

// Root writes into read-only folders and reads unreadable files: while an object of
// this class lives, the calling thread works without those rights (the capabilities
// that override file permissions leave its effective set), so that a test of a refused
// write or read checks the same thing as root and as any other user. The rights come
// back when it goes. For anyone else it changes nothing.
class WithoutFileRights {
  public:
    WithoutFileRights();
    ~WithoutFileRights();
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;
    // Whether the thread now obeys file permissions.
    bool active() const { return m_active; }

  private:
    bool m_active = false;
    bool m_lowered = false;
    unsigned m_saved[2] = {0, 0};
};

} // namespace testsupport

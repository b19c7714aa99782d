#pragma once
// Keeps a second copy of the same program file out. The lock is named after the
// program file's name, so copies under other names run side by side. On Linux it is an
// exclusive flock, which the kernel releases if the process dies.
#include <QString>

namespace drevan {

class SingleInstance {
  public:
    // `name`: the program file's name without its folder.
    explicit SingleInstance(QString name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now owns the lock; false when another process holds it
    // or no lock could be made at all.
    bool acquire();

  private:
    QString m_name;
    int m_fd = -1;
};

} // namespace drevan

/*
 * Takes a per-name lock file with a non-blocking exclusive flock and keeps its descriptor open
 * until destruction, which is what holds the lock.
 */
#include "platform/SingleInstance.h"

#include "platform/AppData.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace drevan {

SingleInstance::SingleInstance(QString name) : m_name(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0) ::close(m_fd);
}

bool SingleInstance::acquire() {
    // Once acquired, later calls return true at once.
    if (m_fd >= 0) return true;
    QString folder = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    // The runtime folder first, then the program's data folder, then the temporary folder.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = appDataFolder(QStringLiteral("ZEMKO"));
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QByteArray native = QFile::encodeName(folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB: a lock held elsewhere fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

} // namespace drevan

/*
 * Reads and replaces files through raw descriptors, so every check applies to what was actually
 * opened and every error carries the system's own cause. readRegularFile opens without blocking,
 * checks the type with fstat and reads into a buffer that never grows past one byte over the
 * limit. ReplacingFile's open asks saveTarget where to write and creates a uniquely named
 * temporary file beside that target. Writes collect in a buffer that is flushed in 64 KiB pieces;
 * commit flushes, restores the old mode, syncs, closes and renames. discard, run by close and the
 * destructor, removes any temporary file left behind; replaceFile wraps one whole write in this
 * sequence.
 */
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drevan::files {
namespace {

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// ENOTDIR counts too: a path part that is a file rather than a folder means the file is not there.
bool isMissing(int e) {
    return e == ENOENT || e == ENOTDIR;
}

// Only names the kinds left once the callers have handled S_ISREG (and, for lstat, S_ISLNK)
// themselves.
QString typeText(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

// Loops because write may take fewer bytes than asked; a call cut short by a signal (EINTR) is
// retried, and any other error returns false with errno left for the caller to report.
bool writeAll(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

// strerror's text is in the locale's encoding, hence fromLocal8Bit; a full disk or an exhausted
// quota gets the note appended.
QString errorText(int e) {
    const QString text = QString::fromLocal8Bit(std::strerror(e));
    if (e == ENOSPC || e == EDQUOT) return text + QStringLiteral(" (the disk is full)");
    return text;
}

Result<QByteArray> readRegularFile(const QString& nativePath, qint64 maxBytes) {
    return readRegularFile(QFile::encodeName(nativePath), maxBytes);
}

Result<QByteArray> readRegularFile(const QByteArray& nativeBytes, qint64 maxBytes) {
    auto fail = [](const QString& why, Failure::Cause cause = Failure::Cause::Other) {
        return Failure{why, AppError::Kind::FileOpen, cause};
    };
    auto tooLarge = [&] {
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(maxBytes),
                    Failure::Cause::TooLarge);
    };
    // An empty path fails like ENOENT without calling open.
    if (nativeBytes.isEmpty()) return fail(errorText(ENOENT), Failure::Cause::Missing);
    // Non-blocking, so that opening a FIFO returns at once; the type check follows.
    Fd f(::open(nativeBytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (f.fd < 0) {
        // errno is copied at once, before errorText or isMissing can make other calls.
        const int e = errno;
        return fail(errorText(e), isMissing(e) ? Failure::Cause::Missing : Failure::Cause::Other);
    }
    struct stat st {};
    // fstat on the open descriptor, so the type and size checks apply to the file that was opened,
    // even if the path is swapped afterwards.
    if (::fstat(f.fd, &st) != 0) return fail(errorText(errno));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("it is %1, not a regular file").arg(typeText(st.st_mode)));
    if (st.st_size > maxBytes) return tooLarge();
    // The size said is only a hint (the file may grow while it is read): read up to one
    // byte past the limit and no further.
    QByteArray bytes;
    // The first buffer is the stated size capped at maxBytes, plus one byte, so filling that extra
    // byte proves the file is over the limit: with st_size 100 and maxBytes 1000 it is 101 bytes,
    // and a read of 100 followed by end of file stops at got 100.
    bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(st.st_size, 0), maxBytes)) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) break;
            // A full buffer still within the limit grows to double, at least 4096 and at most
            // maxBytes + 1: after those 101 bytes it becomes 1001, and filling all 1001 breaks out
            // with got over the limit.
            bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(2 * got, 4096), maxBytes + 1)));
        }
        const ssize_t n = ::read(f.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errorText(errno));
        }
        if (n == 0) break;
        got += n;
    }
    if (got > maxBytes) return tooLarge();
    bytes.truncate(qsizetype(got));
    return bytes;
}

// lstat looks at the path itself, so a link is seen as a link rather than silently followed.
Result<QString> saveTarget(const QString& nativePath) {
    auto fail = [](const QString& why) { return Failure{why, AppError::Kind::FileCreate}; };
    if (nativePath.isEmpty()) return fail(QStringLiteral("no file name"));
    const QByteArray bytes = QFile::encodeName(nativePath);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0) {
        const int e = errno;
        // ENOENT also covers a missing folder on the way; creating the temporary file then fails
        // with the system's reason.
        if (e == ENOENT) return nativePath; // a new file
        return fail(errorText(e));
    }
    if (S_ISREG(st.st_mode)) return nativePath;
    if (!S_ISLNK(st.st_mode))
        return fail(QStringLiteral("%1 is %2; only a regular file is replaced")
                        .arg(nativePath, typeText(st.st_mode)));
    // A link: it must lead to a regular file, which is then replaced in its own folder.
    struct stat target {};
    // stat follows the whole chain of links; a loop shows up as its errno, a dangling link as
    // ENOENT.
    if (::stat(bytes.constData(), &target) != 0) {
        const int e = errno;
        if (e == ENOENT) return fail(QStringLiteral("%1 is a link to nothing").arg(nativePath));
        return fail(errorText(e));
    }
    if (!S_ISREG(target.st_mode))
        return fail(QStringLiteral("%1 leads to %2; only a regular file is replaced")
                        .arg(nativePath, typeText(target.st_mode)));
    // The canonical path resolves every link, so the temporary file lands in the real file's
    // folder and the rename replaces that file while the link stays in place; it is empty when the
    // path cannot be resolved.
    const QString canonical = QFileInfo(nativePath).canonicalFilePath();
    if (canonical.isEmpty()) return fail(QStringLiteral("%1: the link cannot be followed").arg(nativePath));
    return canonical;
}

Status replaceFile(const QString& nativePath, QByteArrayView bytes, Privacy privacy) {
    ReplacingFile file(nativePath, privacy);
    if (!file.open(QIODevice::WriteOnly)) return Failure{file.errorString(), AppError::Kind::FileCreate};
    // The reason is read before close(), which discards the temporary file.
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString why = file.errorString();
        file.close();
        return Failure{why, AppError::Kind::FileCreate};
    }
    // On failure, commit() discards the temporary file itself.
    return file.commit();
}

namespace {
constexpr qsizetype kWriteChunk = 1 << 16;
}

ReplacingFile::ReplacingFile(QString nativePath, Privacy privacy)
    : m_path(std::move(nativePath)), m_privacy(privacy) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(OpenMode mode) {
    // A second open is refused while a temporary file is held, as is any mode that reads or does
    // not write.
    if (isOpen() || m_fd >= 0 || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("opened once, for writing only"));
        return false;
    }
    const Result<QString> target = saveTarget(m_path);
    if (!target) {
        setErrorString(target.error());
        return false;
    }
    m_target = QFile::encodeName(target.value());
    // The new file's permissions: an existing file keeps its own; a new one gets the
    // mode of its kind (less the umask) when it is made, so no byte of an owner-only
    // file is ever readable by others.
    struct stat old {};
    // If stat fails, old stays zeroed and the target counts as new.
    m_targetExisted = ::stat(m_target.constData(), &old) == 0;
    m_targetMode = old.st_mode & 07777;
    // An existing file's replacement starts at 0600 and gets the old mode through fchmod at
    // commit, so its bytes are never readable more widely than owner-only while they are written.
    const mode_t newMode = m_targetExisted ? 0600 : m_privacy == Privacy::OwnerOnly ? 0600 : 0644;
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        // The random base-36 suffix together with O_EXCL leaves any file already at that name
        // untouched, and O_NOFOLLOW refuses a link placed there; only EEXIST tries another name,
        // up to 100 times.
        m_temp = m_target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newMode);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        setErrorString(errorText(errno));
        m_temp.clear();
        return false;
    }
    m_failed = false;
    // Unbuffered, so each write goes straight to writeData; the only buffering is m_buffer.
    return QIODevice::open(mode | Unbuffered);
}

qint64 ReplacingFile::writeData(const char* data, qint64 len) {
    if (m_failed || m_fd < 0) return -1;
    m_buffer.append(data, len);
    // A write below the chunk size only appends, so a disk error may first show at a later write
    // or at commit.
    if (m_buffer.size() >= kWriteChunk && !flushBuffer()) return -1;
    return len;
}

bool ReplacingFile::flushBuffer() {
    if (m_failed) return false;
    if (!writeAll(m_fd, m_buffer)) {
        fail(errno);
        return false;
    }
    m_buffer.clear();
    return true;
}

void ReplacingFile::fail(int e) {
    m_failed = true;
    setErrorString(errorText(e));
}

// The order matters: all bytes are written, the old mode is set and fsync puts the data on disk
// before the rename points the target name at the new file; a failure at any step discards the
// temporary file and leaves the target unchanged.
Status ReplacingFile::commit() {
    auto failed = [this] {
        const QString why = errorString();
        discard();
        return Failure{why, AppError::Kind::FileCreate};
    };
    if (m_fd < 0) return Failure{QStringLiteral("the file was not opened"), AppError::Kind::FileCreate};
    if (!flushBuffer()) return failed();
    if (m_targetExisted && ::fchmod(m_fd, m_targetMode) != 0) {
        fail(errno);
        return failed();
    }
    if (::fsync(m_fd) != 0) {
        fail(errno);
        return failed();
    }
    // m_fd is cleared before close, so the discard in failed() never closes the descriptor a
    // second time, even when close reports an error.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_temp.constData(), m_target.constData()) != 0) {
        fail(errno);
        return failed();
    }
    // Clearing the name keeps the destructor's discard from unlinking anything at that path.
    m_temp.clear();
    QIODevice::close();
    return {};
}

void ReplacingFile::close() {
    discard();
}

void ReplacingFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    m_buffer.clear();
    // commit() may already have closed the device.
    if (isOpen()) QIODevice::close();
}

} // namespace drevan::files

#pragma once
// Reading and replacing the program's own files without trusting what lies at a path.
//
// Reading opens only regular files, never blocks on opening (a FIFO named as a file
// would wait for a writer for ever) and reads at most a given number of bytes, whatever
// the file's size says. Replacing writes a temporary file in the target's folder and
// renames it over the target, so a failure leaves the old file whole; it replaces only
// regular files: a symbolic link to a regular file is followed to it, anything else
// (a device, a FIFO, a folder, a dangling or looping link) is refused. Error texts name
// the cause the system gave ("No space left on device", "Too many levels of symbolic
// links", "File name too long"), never a bare "Unknown error".
#include "platform/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace drevan::files {

// The system's text for an error number, naming the cause; the full disk also says so.
QString errorText(int errnoValue);

// Reads the regular file at `nativePath`, following links: its bytes, or a failure of
// kind FileOpen naming the cause. A missing file (or a missing folder on its way, or no
// path at all) fails with the cause Missing; a file over `maxBytes` with TooLarge,
// without reading more than one byte past the limit.
Result<QByteArray> readRegularFile(const QString& nativePath, qint64 maxBytes);
// The same for a path in the file system's own bytes.
Result<QByteArray> readRegularFile(const QByteArray& nativeBytes, qint64 maxBytes);

enum class Privacy {
    Shared,   // a new file readable by all (0644 before the umask)
    OwnerOnly // a new file readable by its owner only (0600), from its first byte
};

// Replaces the file at `nativePath` (or creates it) with `bytes`, atomically. An
// existing file keeps its permissions. A failure names its cause (kind FileCreate).
Status replaceFile(const QString& nativePath, QByteArrayView bytes, Privacy privacy);

// A file written piece by piece (an export, a recording's copy) that replaces its target
// as replaceFile does: the pieces go to a temporary file in the target's folder, which
// commit() renames over the target; without a commit the temporary file is removed. Its
// error texts name the cause the system gave, also for a write that fails half-way (a
// full disk), where a Qt file device may only say "Unknown error".
class ReplacingFile : public QIODevice {
  public:
    ReplacingFile(QString nativePath, Privacy privacy);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Write only; false, with errorString() set, when no temporary file can be made.
    bool open(OpenMode mode) override;
    // Writes what is left and puts the file in place (kind FileCreate on failure).
    Status commit();
    // Drops what was written; the target stays as it was.
    void close() override;
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

  private:
    bool flushBuffer();
    void fail(int errnoValue);
    void discard();

    QString m_path;
    Privacy m_privacy;
    QByteArray m_target; // where the file goes: the path, or the regular file a link leads to
    QByteArray m_temp;
    int m_fd = -1;
    bool m_failed = false;
    bool m_targetExisted = false;
    unsigned m_targetMode = 0;
    QByteArray m_buffer;
};

// Where a save of `nativePath` would write: the target of a link, else the path itself.
// A failure when the path is no regular file and no place for a new one.
Result<QString> saveTarget(const QString& nativePath);

} // namespace drevan::files

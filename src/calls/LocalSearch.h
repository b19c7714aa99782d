#pragma once
// The off-line road to the calls: reads the recorder's folders directly and writes
// the very datfiles reply a server would send for "getlist".
#include "config/PathList.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace drevan::calls {

class TextArena;

// One file the folder search found. `location` is the searched folder in the
// recorder's Windows form, ending in '\'; `nativePath` is where the file is on disk, and
// `nativeBytes` that path as the file system spells it: a name copied from the
// recorder's machine may be in its 8-bit code page, which no text path opens again.
struct FileDetails {
    QString location;
    QString name;
    QString nativePath;
    QByteArray nativeBytes;
    qint64 size = 0;
    QDateTime modifiedTime; // local time
};

struct LocalSearchHooks {
    // Lets the window handle pending events; returns false when the window is closing,
    // which aborts the search without a reply.
    std::function<bool()> breathe;
    // Empties the raw-reply display before the reply is written.
    std::function<void()> clearDisplay;
    // Told, with a text that names the file or folder and the cause, of a folder that
    // exists but cannot be listed and of a record file skipped for its size; the
    // search goes on without it.
    std::function<void(const QString&)> notice;
    // A record file holds a day or so of one unit's calls; one larger than this (the
    // default: more than a million calls) is no record file and is skipped, with a
    // notice.
    qint64 maxRecordFileBytes = qint64(256) << 20;
};

// The file masks of the two searches.
inline const QString& recordFileMask() {
    static const QString s = QStringLiteral("*.dat");
    return s;
}
inline const QString& recordingFileMask() {
    static const QString s = QStringLiteral("*.wav");
    return s;
}

// The lists a search fills, one result at a time.
struct LocalSearchResults {
    QList<FileDetails> recordFiles;
    QStringList audioFiles;
};

// The file-found event: under the record mask the file is kept, under the recording
// mask its full path (folder and name), under any other mask nothing.
void FindFileFileMatch(const QString& mask, const FileDetails& file, LocalSearchResults& results);

// Files of one folder that match the mask (letter case ignored), no sub-folders, in
// name order (letter case ignored). A missing or unreadable folder gives no files; the
// cause of an unreadable one goes to `error` (when given).
QList<FileDetails> findFiles(const QString& windowsFolder, const QString& mask, QString* error = nullptr);

// The folders searched for record files and for recordings, in search order. An empty
// data folder names no folder.
QStringList recordFolders(const FPathList& paths);
QStringList recordingFolders(const FPathList& paths);

// The reply lines of one record file's bytes: decoded (a byte-order mark, else the 8-bit
// code page), split at CR, LF or CR LF with empty lines left out, each followed by
// `suffix`. Returns how many were appended.
qsizetype appendRecordFileLines(QByteArrayView bytes, const QString& suffix, QStringList& out);
// The same, the lines made in `arena`, which goes on with the next file's.
qsizetype appendRecordFileLines(QByteArrayView bytes, const QString& suffix, QStringList& out,
                                TextArena& arena);

// Runs the search over `paths` and returns the reply lines: "datfiles", N, N record
// lines each followed by "," and its file's date, "wavs", M, M recording paths.
// Returns nothing when no record file exists or the search was aborted. A record file
// that cannot be read ends the search with a failure (kind FileOpen) naming the file and
// the cause, after the notices of the steps before it.
Result<std::optional<QStringList>> LocalSearch(const FPathList& paths, const LocalSearchHooks& hooks = {});

} // namespace drevan::calls

#include "calls/LocalSearch.h"

#include "calls/CallDate.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace drevan::calls {
namespace {

QString folderWithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

// The masks are "*.<ext>"; Windows matches them without regard to case.
bool matchesMask(const QString& name, const QString& mask) {
    if (!mask.startsWith(QLatin1String("*."))) return false;
    const QStringView ext = QStringView(mask).mid(1); // ".dat"
    return name.size() > ext.size() - 1 && name.endsWith(ext, Qt::CaseInsensitive);
}

// Lines as the platform's text reader gives them: split at CR, LF or CR LF, no line
// after a final line break.
QStringList textLines(const QString& text) {
    QStringList lines;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] != QLatin1Char('\r') && text[j] != QLatin1Char('\n'))
            ++j;
        lines.append(text.mid(i, j - i));
        if (j < n && text[j] == QLatin1Char('\r')) ++j;
        if (j < n && text[j] == QLatin1Char('\n')) ++j;
        i = j;
    }
    return lines;
}

// A recordings folder holds a name per call: the sort compares each name about log2(n)
// times, so each name is folded once. For two ASCII names, comparing the folded names is
// exactly the case-insensitive comparison; any other pair is left to Qt's.
struct SortKey {
    QString folded;
    bool ascii = true;
    qsizetype index = 0;
};

SortKey sortKey(const QString& name, qsizetype index) {
    SortKey k;
    k.index = index;
    k.folded = name;
    QChar* out = k.folded.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80) {
            k.ascii = false;
            break;
        }
        if (c >= u'A' && c <= u'Z') out[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return k;
}

// Name order, letter case ignored; names that differ only in case in their exact order.
QList<FileDetails> sortedByName(QList<FileDetails> files) {
    std::vector<SortKey> keys;
    keys.reserve(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        keys.push_back(sortKey(files[i].name, i));
    const QList<FileDetails>& byIndex = files;
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        const QString& na = byIndex[a.index].name;
        const QString& nb = byIndex[b.index].name;
        const int c = a.ascii && b.ascii ? QString::compare(a.folded, b.folded, Qt::CaseSensitive)
                                         : na.compare(nb, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : na < nb;
    });
    QList<FileDetails> sorted;
    sorted.reserve(files.size());
    for (const SortKey& k : keys)
        sorted.append(std::move(files[k.index]));
    return sorted;
}

bool breathe(const LocalSearchHooks& hooks) {
    return !hooks.breathe || hooks.breathe();
}

} // namespace

void FindFileFileMatch(const QString& mask, const FileDetails& file, LocalSearchResults& results) {
    if (mask == recordFileMask())
        results.recordFiles.append(file);
    else if (mask == recordingFileMask())
        results.audioFiles.append(file.location + file.name);
}

namespace {

// The folder listing behind findFiles. Size and time cost a stat and a time-zone
// conversion per file, about two thirds of listing a recordings folder, and a recording
// is only ever named; `withFacts` false leaves them empty.
QList<FileDetails> listFolder(const QString& windowsFolder, const QString& mask, bool withFacts) {
    QList<FileDetails> found;
    const QString location = folderWithSlash(windowsFolder);
    const QString native = paths::toNative(location);
    const QDir dir(native);
    if (native.isEmpty() || !dir.exists()) return found;
    // Regular files only: a pipe or device named like a record file would block the read.
    // Unsorted, not NoSort: NoSort means the folder's default order, a sort by name that
    // lowers every name, and the order is made below anyway.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (!matchesMask(name, mask)) continue;
        if (withFacts)
            found.append({location, name, info.filePath(), info.size(), info.lastModified().toLocalTime()});
        else
            found.append({location, name, info.filePath(), 0, QDateTime()});
    }
    return sortedByName(std::move(found));
}

} // namespace

QList<FileDetails> findFiles(const QString& windowsFolder, const QString& mask) {
    return listFolder(windowsFolder, mask, true);
}

QStringList recordFolders(const FPathList& p) {
    QStringList folders;
    auto add = [&](const QString& dataFolder) {
        // An empty data folder would put "\Outcall\" at the root of the drive.
        if (dataFolder.isEmpty()) return;
        folders << dataFolder + QLatin1String("\\Outcall\\") << dataFolder + QLatin1String("\\Incall\\");
    };
    add(p.PathMaster);
    if (p.PathSlave != p.PathMaster) add(p.PathSlave);
    return folders;
}

QStringList recordingFolders(const FPathList& p) {
    QStringList folders;
    if (!p.RecordPath_M.isEmpty()) folders << p.RecordPath_M;
    if (p.PathSlave != p.PathMaster && !p.RecordPath_S.isEmpty()) folders << p.RecordPath_S;
    return folders;
}

std::optional<QStringList> LocalSearch(const FPathList& paths, const LocalSearchHooks& hooks) {
    LocalSearchResults results;
    for (const QString& folder : recordFolders(paths)) {
        for (const FileDetails& file : findFiles(folder, recordFileMask()))
            FindFileFileMatch(recordFileMask(), file, results);
    }
    if (results.recordFiles.isEmpty()) return std::nullopt;
    if (!breathe(hooks)) return std::nullopt;

    for (const QString& folder : recordingFolders(paths)) {
        for (const FileDetails& file : listFolder(folder, recordingFileMask(), false))
            FindFileFileMatch(recordingFileMask(), file, results);
    }
    if (!breathe(hooks)) return std::nullopt;

    if (hooks.clearDisplay) hooks.clearDisplay();
    QStringList dataFiles;
    for (const FileDetails& file : std::as_const(results.recordFiles)) {
        QFile f(file.nativePath);
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(AppError::Kind::FileOpen, QStringLiteral("Cannot open file \"%1\". %2")
                                                         .arg(file.location + file.name, f.errorString()));
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            throw AppError(AppError::Kind::FileOpen, QStringLiteral("Cannot read file \"%1\". %2")
                                                         .arg(file.location + file.name, f.errorString()));
        // The short date format the program sets at start, of the local last-write time.
        const QString suffix = QLatin1Char(',') + formatCallDate(file.modifiedTime.toLocalTime().date());
        for (const QString& line : textLines(codec::decodeWithBom(bytes))) {
            // An empty line would pair every later start line with the wrong end line.
            if (line.isEmpty()) continue;
            dataFiles.append(line + suffix);
        }
    }

    QStringList reply;
    reply.reserve(dataFiles.size() + results.audioFiles.size() + 4);
    reply << QStringLiteral("datfiles") << QString::number(dataFiles.size()) << dataFiles;
    reply << QStringLiteral("wavs") << QString::number(results.audioFiles.size()) << results.audioFiles;
    return reply;
}

} // namespace drevan::calls

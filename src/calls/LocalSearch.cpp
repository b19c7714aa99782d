#include "calls/LocalSearch.h"

#include "calls/CallDate.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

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

QList<FileDetails> findFiles(const QString& windowsFolder, const QString& mask) {
    QList<FileDetails> found;
    const QString location = folderWithSlash(windowsFolder);
    const QString native = paths::toNative(location);
    const QDir dir(native);
    if (native.isEmpty() || !dir.exists()) return found;
    // Regular files only: a pipe or device named like a record file would block the read.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (!matchesMask(info.fileName(), mask)) continue;
        found.append(
            {location, info.fileName(), info.filePath(), info.size(), info.lastModified().toLocalTime()});
    }
    std::sort(found.begin(), found.end(), [](const FileDetails& a, const FileDetails& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return found;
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
        for (const FileDetails& file : findFiles(folder, recordingFileMask()))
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

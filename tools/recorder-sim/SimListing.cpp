/*
 * Builds the getlist reply and the paths the server reports. buildListReply finds each unit's
 * Outcall, Incall and Voicelogs folders with findChildFolder, lists their files with
 * filesWithSuffix, tags every record line with formatFileDate and presents recording paths through
 * PathPresenter. Each section is gathered whole before it is emitted, because the client is told
 * the count first, and unreadable record files go to skipped instead of failing the reply. frame
 * wraps short replies in the same data:/:end envelope.
 */
#include "SimListing.h"

#include "DemoData.h"
#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace drevan::sim {

using drevan::AppError;

PathPresenter::PathPresenter(Style style, QString driveRoot)
    : m_style(style), m_driveRoot(std::move(driveRoot)) {
    if (m_driveRoot.isEmpty()) m_driveRoot = QStringLiteral("/");
    // Cleaning and making the root absolute leaves it with no trailing slash, which the prefix
    // tests in present rely on.
    m_driveRoot = QDir::cleanPath(QDir(m_driveRoot).absolutePath());
}

QString PathPresenter::present(const QString& nativePath) const {
    const QString abs = QDir::cleanPath(QDir(nativePath).absolutePath());
    if (m_style == Style::Native) return abs;
    QString rel;
    if (m_driveRoot == QLatin1String("/")) {
        // With the whole file system as drive C only the leading slash goes: /srv/rec becomes
        // C:\srv\rec.
        rel = abs.mid(1);
    } else if (abs == m_driveRoot) {
        rel.clear();
    } else if (abs.startsWith(m_driveRoot + QLatin1Char('/'))) {
        rel = abs.mid(m_driveRoot.size() + 1);
    } else {
        throw AppError(QStringLiteral("%1 is outside the drive root %2").arg(abs, m_driveRoot));
    }
    return QLatin1String("C:\\") + QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString PathPresenter::presentFolderEntry(const QString& nativeFolder, const QString& fileName) const {
    QString folder = present(nativeFolder);
    const QChar sep = m_style == Style::Native ? QLatin1Char('/') : QLatin1Char('\\');
    if (!folder.endsWith(sep)) folder += sep;
    return folder + fileName;
}

QString findChildFolder(const QString& parent, const QString& name) {
    QDir dir(parent);
    if (!dir.exists()) return {};
    // An exact name is tried first, so on a case-sensitive file system holding both Incall and
    // incall the exact one wins; otherwise the first case-insensitive match in listing order is
    // returned.
    if (QFileInfo(dir.filePath(name)).isDir()) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

QStringList filesWithSuffix(const QString& folder, const QString& suffix) {
    QStringList names;
    // findChildFolder gives an empty string for a missing folder and the caller appends it anyway,
    // so an absent folder must yield no files here.
    if (folder.isEmpty()) return names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // The length test leaves out a file named only .dat.
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive)) names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case, such as A.dat and a.dat, fall back to exact comparison,
        // so their order does not depend on directory order.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString formatFileDate(const QString& path) {
    const QDate d = QFileInfo(path).lastModified().toLocalTime().date();
    return QString::asprintf("%04d. %02d. %02d.", d.year(), d.month(), d.day());
}

QByteArray frame(const QStringList& lines) {
    QByteArray out("data:\r\n");
    for (const QString& l : lines) {
        out += drevan::demo::ansiBytes(l);
        out += "\r\n";
    }
    out += ":end\r\n";
    return out;
}

namespace {

const QRegularExpression& lineBreak() {
    // CR LF comes first in the alternation so that it counts as one break, not two.
    static const QRegularExpression re(QStringLiteral("\r\n|\r|\n"));
    return re;
}

} // namespace

ListReply buildListReply(const SimFolders& folders, const PathPresenter& presenter, bool keepLines) {
    ListReply r;
    QStringList recordFolders;
    QStringList voiceFolders;
    // An identical slave folder is the master itself: searching it twice would list
    // every call twice.
    const bool withSlave = !folders.slave.isEmpty() && folders.slave != folders.master;
    QStringList units{folders.master};
    if (withSlave) units += folders.slave;
    for (const QString& unit : units) {
        recordFolders += findChildFolder(unit, QStringLiteral("Outcall"));
        recordFolders += findChildFolder(unit, QStringLiteral("Incall"));
        voiceFolders += findChildFolder(unit, QStringLiteral("Voicelogs"));
    }

    QByteArray records;
    for (const QString& folder : recordFolders) {
        for (const QString& name : filesWithSuffix(folder, QStringLiteral(".dat"))) {
            const QString path = QDir(folder).filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                r.skipped += path;
                continue;
            }
            const QString date = formatFileDate(path);
            const QString text = drevan::codec::decodeWithBom(f.readAll());
            // Empty lines are skipped: one would shift every later start/end pair.
            const QStringList lines = text.split(lineBreak(), Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                const QString full = line + QLatin1Char(',') + date;
                records += drevan::demo::ansiBytes(full);
                records += "\r\n";
                if (keepLines) r.recordLines += full;
            }
            // The count covers the non-empty lines that were written; a whitespace-only line is
            // kept and counted.
            r.recordCount += lines.size();
        }
    }
    QByteArray recordings;
    for (const QString& folder : voiceFolders) {
        for (const QString& name : filesWithSuffix(folder, QStringLiteral(".wav"))) {
            const QString path = presenter.presentFolderEntry(folder, name);
            recordings += drevan::demo::ansiBytes(path);
            recordings += "\r\n";
            if (keepLines) r.recordings += path;
            ++r.recordingCount;
        }
    }

    // Each count precedes its section, which is why both sections were built before these chunks:
    // with 3 and 2 lines in two .dat files, the first chunk ends in datfiles and then 5.
    r.chunks << ("data:\r\ndatfiles\r\n" + QByteArray::number(r.recordCount) + "\r\n") << records
             << ("wavs\r\n" + QByteArray::number(r.recordingCount) + "\r\n") << recordings
             << QByteArray(":end\r\n");
    return r;
}

} // namespace drevan::sim

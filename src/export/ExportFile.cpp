#include "export/ExportFile.h"

#include "export/RtfWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace drevan::exporting {

QString extension(Format format) {
    switch (format) {
    case Format::Xls:
        return QStringLiteral("xls");
    case Format::Doc:
        return QStringLiteral("doc");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    }
    return {};
}

QString proposedFileName(Format format, const QDate& day) {
    // Digits of the date independent of the locale.
    const QString date = QStringLiteral("%1_%2_%3")
                             .arg(day.year() % 100, 2, 10, QLatin1Char('0'))
                             .arg(day.month(), 2, 10, QLatin1Char('0'))
                             .arg(day.day(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("Drevan híváslista %1.%2").arg(date, extension(format));
}

qsizetype maxDataRows(Format format) {
    switch (format) {
    case Format::Xls:
        return kXlsMaxDataRows;
    case Format::Xlsx:
        return kXlsxMaxDataRows;
    case Format::Doc:
        break;
    }
    return std::numeric_limits<qsizetype>::max();
}

QString overwriteQuestion(const QString& fileName) {
    return QString::fromUtf8(kOverwriteQuestion).replace(QLatin1String("%s"), fileName);
}

Status writeTable(Format format, const ExportTable& table, QIODevice& out) {
    switch (format) {
    case Format::Xls:
        return writeXls(table, out);
    case Format::Doc:
        return writeRtf(table, out);
    case Format::Xlsx:
        return writeXlsx(table, out);
    }
    return Failure{QStringLiteral("Unknown export format.")};
}

Status saveTable(Format format, const ExportTable& table, const QString& nativePath) {
    // Not of kind FileCreate: that kind ends the program, and a failed export loses
    // nothing else.
    auto failure = [&](const QString& why) {
        return Failure{
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(nativePath), why)};
    };
    const QFileInfo info(nativePath);
    if (info.isDir()) return failure(QStringLiteral("It is a folder."));
    // A file or folder marked read-only stays as it is, even for a user whom the
    // permissions would not stop.
    // (the mode bits; the "user" flags would ask the system whether we may write)
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !(info.permissions() & anyWrite))
        return failure(QStringLiteral("The file is read-only."));
    const QFileInfo folder(info.absolutePath());
    if (folder.isDir() && !(folder.permissions() & anyWrite))
        return failure(QStringLiteral("The folder is read-only."));
    // Written beside the target and renamed over it when complete; a failed write names
    // its cause (a full disk) and leaves the target as it was.
    files::ReplacingFile file(nativePath, files::Privacy::Shared);
    if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString());
    if (const Status written = writeTable(format, table, file); !written) {
        file.close();
        return failure(written.error()); // a failed write is named by the file, through the writer
    }
    if (const Status committed = file.commit(); !committed) return failure(committed.error());
    return {};
}

} // namespace drevan::exporting

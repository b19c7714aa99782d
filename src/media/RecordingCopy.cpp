#include "media/RecordingCopy.h"

#include "platform/NativePath.h"

#include <QFile>
#include <QSaveFile>

namespace drevan::media {

QString copyProposal(const QString& recordingPath) {
    return QStringLiteral("Copy_") + paths::fileNameOf(recordingPath);
}

QString copyRecording(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("A hangfelvétel nem olvasható: %1\n%2").arg(source, in.errorString());
    QSaveFile out(target);
    // Never write into the target itself, even where a temporary file cannot be made.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("A másolat nem hozható létre: %1\n%2").arg(target, out.errorString());
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancelWriting();
            return QStringLiteral("A hangfelvétel olvasása megszakadt: %1\n%2").arg(source, in.errorString());
        }
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            const QString why = out.errorString();
            out.cancelWriting();
            return QStringLiteral("A másolat írása nem sikerült: %1\n%2").arg(target, why);
        }
    }
    if (!out.commit())
        return QStringLiteral("A másolat írása nem sikerült: %1\n%2").arg(target, out.errorString());
    return QString();
}

} // namespace drevan::media

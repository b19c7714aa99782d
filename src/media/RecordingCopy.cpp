/*
 * Builds the save dialog's proposed name, and copies a recording in 64 KiB chunks into a replacing
 * file that takes the target's place only on commit.
 */
#include "media/RecordingCopy.h"

#include "platform/NativePath.h"
#include "platform/SafeFile.h"

#include <QFile>

namespace drevan::media {

QString copyProposal(const QString& recordingPath) {
    return QStringLiteral("Copy_") + paths::fileNameOf(recordingPath);
}

Status copyRecording(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("A hangfelvétel nem olvasható: %1\n%2").arg(source, in.errorString())};
    // Never written into the target itself: beside it, and renamed over it when whole.
    files::ReplacingFile out(target, files::Privacy::Shared);
    if (!out.open(QIODevice::WriteOnly))
        return Failure{QStringLiteral("A másolat nem hozható létre: %1\n%2").arg(target, out.errorString())};
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // On a read error the output is closed without a commit, so the target is left as it was.
        if (n < 0) {
            out.close();
            return Failure{
                QStringLiteral("A hangfelvétel olvasása megszakadt: %1\n%2").arg(source, in.errorString())};
        }
        if (n == 0) break;
        // A short write counts as a failure; the reason is taken before close().
        if (out.write(buffer.constData(), n) != n) {
            const QString why = out.errorString();
            out.close();
            return Failure{QStringLiteral("A másolat írása nem sikerült: %1\n%2").arg(target, why)};
        }
    }
    // Only here does the finished copy take the target's place.
    if (const Status committed = out.commit(); !committed)
        return Failure{QStringLiteral("A másolat írása nem sikerült: %1\n%2").arg(target, committed.error())};
    return {};
}

} // namespace drevan::media

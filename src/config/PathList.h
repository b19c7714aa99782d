#pragma once
// A set of the recorder's folders, kept in the recorder's Windows form. Folders carry
// no trailing backslash, except the two recordings folders, which end in one.
#include <QString>

namespace drevan {

struct FPathList {
    QString SystemDir;
    QString RecordPath_M;
    QString RecordPath_S;
    QString ProgPath;
    QString PathMaster;
    QString PathSlave;
    QString DefaultVoicePath;
    QString TBookPath;
    QString LostCalls;

    // The recordings folders follow the data folders: "<data folder>\Voicelogs\", or
    // empty (nothing to search) when the data folder is empty.
    void deriveRecordPaths() {
        RecordPath_M = PathMaster.isEmpty() ? QString() : PathMaster + QStringLiteral("\\Voicelogs\\");
        RecordPath_S = PathSlave.isEmpty() ? QString() : PathSlave + QStringLiteral("\\Voicelogs\\");
    }
    bool operator==(const FPathList&) const = default;
};

} // namespace drevan

/*
 * Applies parsed reply sections to the window's path set and device tables, and formats the texts
 * of the device-state panels.
 */
#include "link/ReplySink.h"

#include "link/ReplyValues.h"

namespace drevan::link {

void AccessSection::applyTo(FPathList& remote) const {
    remote.ProgPath = progPath;
    remote.SystemDir = systemDir;
    remote.PathMaster = pathMaster;
    remote.PathSlave = pathSlave;
    remote.LostCalls = lostCalls;
    remote.TBookPath = systemDir;
    // Runs last, so the derived recordings folders follow the master and slave folders set just
    // above.
    remote.deriveRecordPaths();
}

void LdataSection::applyActMsd(ActMsdTable& table) const {
    for (size_t r = 0; r < 4; ++r)
        for (qsizetype j = 0; j < actMsdRows[r].size() && j < 5; ++j)
            table[r][size_t(j)] = actMsdRows[r][j];
}

void LdataSection::applyMode(ModeTable& table) const {
    for (size_t r = 0; r < 4; ++r)
        for (qsizetype j = 0; j < modeRows[r].size() && j < 5; ++j)
            table[size_t(j)][r] = modeRows[r][j];
}

QString DeviceState::timeBandText() const {
    return QStringLiteral("Idözóna: %1 %2").arg(timeBand).arg(second);
}

QString DeviceState::masterStatusText() const {
    return masterStatus != 0 ? QStringLiteral("Master: Connected") : QStringLiteral("Master: Disconnect");
}

} // namespace drevan::link

/*
 * Runs installation detection into the `drevan` set and keeps its outcome in `drevanIsOk`, which
 * firstShowing and accessApplied later read to choose the active set; also lays a path set out as
 * twelve table rows.
 */
#include "config/PathSets.h"

#include "config/RegistrySettings.h"

namespace drevan {

QStringList PathSets::checkDrevanKey(const RegistryFile& machine) {
    QStringList wrongType;
    // Overwritten on every call, so a failed re-check after a lost connection clears the flag.
    drevanIsOk = CheckDrevanKey(drevan, machine, &wrongType);
    return wrongType;
}

QStringList PathSets::checkDrevanKey() {
    QStringList wrongType;
    drevanIsOk = CheckDrevanKey(drevan, &wrongType);
    return wrongType;
}

QStringList ShowActivePaths(const FPathList& p) {
    return {p.ProgPath,     p.SystemDir,    p.PathMaster,
            p.PathSlave,    p.TBookPath,    p.LostCalls,
            p.RecordPath_M, p.RecordPath_S, QStringLiteral("FPathList"),
            QString(),      QString(),      QString()};
}

} // namespace drevan

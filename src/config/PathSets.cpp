#include "config/PathSets.h"

#include "config/RegistrySettings.h"

namespace drevan {

void PathSets::checkDrevanKey(const RegistryFile& machine) {
    drevanIsOk = false;
    drevanIsOk = CheckDrevanKey(drevan, machine);
}

void PathSets::checkDrevanKey() {
    drevanIsOk = false;
    drevanIsOk = CheckDrevanKey(drevan);
}

QStringList ShowActivePaths(const FPathList& p) {
    return {p.ProgPath,     p.SystemDir,    p.PathMaster,
            p.PathSlave,    p.TBookPath,    p.LostCalls,
            p.RecordPath_M, p.RecordPath_S, QStringLiteral("FPathList"),
            QString(),      QString(),      QString()};
}

} // namespace drevan

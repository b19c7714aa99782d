#include "link/RemotePaths.h"

namespace drevan::link {

QString RemotePath(const QString& remoteComputer, const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1String("\\\\"))) return path;
    QString rest = path;
    rest.remove(QLatin1Char(':'));
    return QLatin1String("\\\\") + remoteComputer + QLatin1Char('\\') + rest;
}

bool ConvertRemotePaths(FPathList& remote, PathSection section, const QString& remoteComputer,
                        bool localMode) {
    if (localMode) return false;
    auto convert = [&](QString& path) { path = RemotePath(remoteComputer, path); };
    if (section == PathSection::Access) {
        convert(remote.ProgPath);
        convert(remote.SystemDir);
        convert(remote.LostCalls);
        convert(remote.TBookPath);
    }
    convert(remote.PathMaster);
    convert(remote.PathSlave);
    remote.deriveRecordPaths();
    return true;
}

namespace {
bool looksLikeAddress(const QString& name) {
    if (name.contains(QLatin1Char(':'))) return true; // IPv6
    for (const QChar c : name)
        if (!(c.isDigit() || c == QLatin1Char('.'))) return false;
    return true;
}

// Names compare whole, or by their first label, so that "REC1" and "REC1.LAN" are one
// computer. Empty names never name a computer.
bool sameComputer(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a == b) return true;
    // A dotted address (the look-up failed) is no host name with a domain.
    if (looksLikeAddress(a) || looksLikeAddress(b)) return false;
    const QString shortA = a.section(QLatin1Char('.'), 0, 0);
    const QString shortB = b.section(QLatin1Char('.'), 0, 0);
    return !shortA.isEmpty() && shortA == shortB;
}
} // namespace

bool LocalMode(const QString& ownComputer, const QString& remoteComputer, bool peerIsThisMachine) {
    if (peerIsThisMachine || remoteComputer == QLatin1String("LOCALHOST")) return true;
    return sameComputer(ownComputer, remoteComputer);
}

} // namespace drevan::link

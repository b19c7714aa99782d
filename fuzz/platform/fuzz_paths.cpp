// The server's folders mapped to native paths: the first line is the server's computer
// name, the rest a folder as the server sends it. Never a crash; the documented fixed
// points hold.
#include "config/PathList.h"
#include "link/RemotePaths.h"
#include "platform/NativePath.h"

#include <QDir>
#include <cstdlib>

using namespace drevan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool rooted = [] {
        // Network paths and drives resolve under a folder of no consequence.
        const QString root = QDir::tempPath() + QStringLiteral("/drevan-fuzz-paths");
        QDir().mkpath(root + QStringLiteral("/HOST/C/Rec"));
        paths::setNetworkRoot(root);
        paths::setDriveRoot(QLatin1Char('C'), root + QStringLiteral("/c"));
        return true;
    }();
    (void)rooted;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QString computer = nl < 0 ? QString() : text.left(nl);
    const QString path = nl < 0 ? text : text.mid(nl + 1);

    const QString remote = link::RemotePath(computer, path);
    if (path.isEmpty() && !remote.isEmpty()) std::abort();
    if (path.startsWith(QLatin1String("\\\\")) && remote != path) std::abort();

    for (const auto section : {link::PathSection::Access, link::PathSection::Pathlist}) {
        for (const bool local : {false, true}) {
            FPathList p;
            p.SystemDir = p.ProgPath = p.PathMaster = p.PathSlave = p.TBookPath = p.LostCalls = path;
            const bool converted = link::ConvertRemotePaths(p, section, computer, local);
            if (local && converted) std::abort();
        }
    }
    // Only short texts reach the file system: each component is looked up there.
    if (path.size() < 512) (void)paths::toNative(path);
    const QString base = paths::baseFileName(path);
    if (base.contains(QLatin1Char('\\')) || base.contains(QLatin1Char('/')) ||
        base.contains(QLatin1Char(':')))
        std::abort();
    return 0;
}

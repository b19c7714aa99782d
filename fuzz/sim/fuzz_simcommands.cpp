// The simulator's command parser: any byte stream from a client, logged in or not.
// Never a crash, whatever the commands, their numbers and their line lengths.
#include "RecorderServer.h"

#include <QCoreApplication>
#include <QDir>

using namespace drevan::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_simcommands";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static RecorderServer* server = [] {
        SimConfig config;
        config.logToStderr = false;
        config.users = SimUsers::parse(QStringLiteral("admin;Admin;8191\nlines;Lines;15\n"));
        // Folders that do not exist: a getlist lists nothing, quickly.
        const QString none = QDir::tempPath() + QStringLiteral("/drevan-fuzz-sim-none");
        config.folders.master = none + QStringLiteral("/master");
        config.folders.system = none;
        return new RecorderServer(config);
    }();
    server->consumeWithoutSocket(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}

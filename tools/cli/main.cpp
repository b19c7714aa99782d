/*
 * Keeps one list of commands for the whole process, which registerCommand appends to, and runs the
 * command whose name is the first argument. With no argument or with --help it prints the usage
 * lines sorted by name. An unknown name prints the usage on stderr and exits with 2. The code page
 * is checked before a command runs, and calls and stats first go through restartWithHugePages.
 */
#include "CliCommand.h"

#include "platform/Codec.h"
#include "platform/HugePages.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <vector>

namespace drevan::cli {
namespace {
// A function-local static is built on first use, so a registerCommand call from another file's
// static initializer finds it ready, whatever order the files are initialized in.
std::vector<Command>& registry() {
    static std::vector<Command> list;
    return list;
}
} // namespace
bool registerCommand(Command command) {
    registry().push_back(std::move(command));
    return true;
}
const std::vector<Command>& commands() {
    return registry();
}
} // namespace drevan::cli

static void usage(QTextStream& out) {
    out << "usage: drevan-cli COMMAND [ARGS...]\n\nThe headless companion of drevan-lister: it runs the "
           "client's own code "
           "without a window.\n\nCommands:\n";
    // A copy, so sorting by name leaves the registration order of the registry untouched.
    auto list = drevan::cli::commands();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return qstrcmp(a.name, b.name) < 0; });
    for (const auto& c : list)
        out << "  " << c.usage << "\n";
    out << "\n'drevan-cli COMMAND --help' lists the options of a command.\n";
}

int main(int argc, char** argv) {
    // The roads that build a whole call list fill hundreds of megabytes at a million calls.
    if (argc > 1 && (std::strcmp(argv[1], "calls") == 0 || std::strcmp(argv[1], "stats") == 0))
        drevan::platform::restartWithHugePages(argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        QTextStream out(stdout);
        usage(out);
        // No argument at all is a usage mistake (2), while help that was asked for is success (0).
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const auto& c : drevan::cli::commands()) {
        // Names match exactly and with case. If two commands share a name, the first one
        // registered runs.
        if (name != QLatin1String(c.name)) continue;
        // Every command reads or writes 8-bit text: without its code page it would guess.
        if (const drevan::Status codePage = drevan::codec::checkCodePage(); !codePage) {
            err << "drevan-cli " << name << ": " << codePage.error() << "\n";
            return 1;
        }
        // The command gets only the arguments after its name, and its return value becomes the
        // exit code.
        return c.run(args);
    }
    err << "drevan-cli: unknown command '" << name << "'\n";
    usage(err);
    return 2;
}

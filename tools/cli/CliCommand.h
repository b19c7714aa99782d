#pragma once
// Subcommands of drevan-cli register themselves, so that each subsystem adds its own
// file without touching the others.
#include <QStringList>
#include <functional>

namespace drevan::cli {

struct Command {
    const char* name;
    const char* usage; // one line shown by --help
    std::function<int(const QStringList& args)> run;
};

bool registerCommand(Command command);
const std::vector<Command>& commands();

} // namespace drevan::cli

// DREVAN_CLI_COMMAND(book, "book FILE  print a phone-book file", runBook);
#define DREVAN_CLI_COMMAND(id, usage, fn)                                                                    \
    static const bool drevan_cli_registered_##id = ::drevan::cli::registerCommand({#id, usage, fn})

// drevan-cli stats: the statistics page's counts of the list `drevan-cli calls` would
// print, as three TAB-separated tables (per day, per line, per hour).
#include "CallsRoad.h"
#include "CliCommand.h"

#include "calls/CallStats.h"

#include <QTextStream>

using namespace drevan;
using namespace drevan::calls;

namespace {

int runStats(const QStringList& args) {
    return cli::runCallsRoad("stats", args, [](const CallList& list) {
        const CallListModel* model = list.model();
        QTextStream(stdout) << callStatsTables(computeCallStats(model->store(), model->visibleRows()));
    });
}

} // namespace

DREVAN_CLI_COMMAND(stats, "stats " DREVAN_CALLS_OPTIONS "  count the listed calls per day, line and hour",
                   runStats);

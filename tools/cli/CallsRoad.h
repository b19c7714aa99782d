#pragma once
// The options of `drevan-cli calls` and the list they make, for every subcommand that
// prints something of the call list.
#include "calls/CallList.h"

#include <QStringList>

#include <functional>

namespace drevan::cli {

// Parses the options, searches the folders, builds and filters the list, and hands it
// to `print` (the exports asked for are written as by `calls`); the counters and problems
// go to standard error as "drevan-cli COMMAND: ...".
// Returns the exit code (2: bad options, 1: no records or an error).
int runCallsRoad(const char* command, const QStringList& args,
                 const std::function<void(const calls::CallList&)>& print);

// The options as `--help` shows them.
#define DREVAN_CALLS_OPTIONS                                                                                 \
    "[--master DIR] [--slave DIR] [--book FILE] [--access MASK] "                                            \
    "[--days all|today|yesterday|week|30days] [--direction all|in|out] [--line 0..8] "                       \
    "[--operator 0..4] [--range FROM TO] [--today YYYY-MM-DD] [--xls FILE] [--doc FILE] [--xlsx FILE] "      \
    "[--timings]"

} // namespace drevan::cli

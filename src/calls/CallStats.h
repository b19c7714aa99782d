#pragma once
// Counts of the listed calls for the statistics page and `drevan-cli stats`: per
// calendar day, per line, per hour of the day and per weekday and hour. A pure function
// of the rows the list shows; the texts are read through the list's own date and time
// readers, once per distinct text, so that a million rows cost a few table look-ups each.
#include "calls/CallStore.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <map>
#include <vector>

namespace drevan::calls {

struct CallCounts {
    int total = 0; // every row, its direction read or not
    int incoming = 0;
    int outgoing = 0;
    bool operator==(const CallCounts&) const = default;
};

struct CallStats {
    CallCounts all;
    std::map<QDate, CallCounts> days; // readable dates only
    CallCounts unknownDay;            // dates that cannot be read
    std::array<CallCounts, 9> lines;  // [1..8]; [0]: a Port that is not 1..8
    std::array<CallCounts, 25> hours; // [0..23]; [24]: a time that cannot be read
    // Calls per weekday (0: Monday) and hour, rows whose date and time can be read.
    std::array<std::array<int, 24>, 7> weekHours{};

    static constexpr int kUnknownLine = 0;
    static constexpr int kUnknownHour = 24;
};

// The statistics of these rows of the store (usually the model's visible rows).
CallStats computeCallStats(const CallStore& store, const std::vector<CallStore::RowId>& rows);

// Lost calls per day from their date texts; dates that cannot be read are left out and
// counted in `unreadable`.
std::map<QDate, int> countLostPerDay(const QStringList& dates, int* unreadable = nullptr);

// The three tables of `drevan-cli stats`: header lines and TAB-separated rows, days
// newest first, "?" rows last and only when they count something.
QString callStatsTables(const CallStats& stats);

} // namespace drevan::calls

#pragma once
// Orders of the call list. Sorting works on the raw values: dates as calendar dates
// (time of day breaking ties), times as times, operator and line numerically; only the
// display shows the texts. Every sort is stable: rows that compare equal keep the order
// they had before.
#include "calls/CallStore.h"

#include <Qt>

#include <vector>

namespace drevan::calls {

// The date order of the filters: by "Dátum", equal dates by "Idő" in the same direction.
// Unreadable dates and times count as older than any readable one.
void sortByDate(const CallStore& store, std::vector<CallStore::RowId>& ids, Qt::SortOrder order);

// A header click. Column 1 sorts like sortByDate; column 2 by time; columns 6 ("Kezelö")
// and 8 ("Port") compare numerically when both cells are integers (integers come before
// other texts, which keeps the order total); names and addresses in the locale's order;
// the rest by their text.
void sortByColumn(const CallStore& store, std::vector<CallStore::RowId>& ids, int column,
                  Qt::SortOrder order);

} // namespace drevan::calls

#pragma once
// Sets up a table view to show the call list as the page wants it: whole rows selected,
// nothing edited, fixed row heights (a million rows are never measured), the column
// widths of the list, "Fájlnév" hidden, header clicks sorting through the model, and the
// sort indicator following the model when the filters re-sort by date.
#include "calls/CallListModel.h"

class QTableView;

namespace drevan::calls {

void setupCallListView(QTableView* view, CallListModel* model);

} // namespace drevan::calls

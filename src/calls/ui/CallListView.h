#pragma once
// Sets up a table view to show the call list as the page wants it: whole rows selected,
// nothing edited, fixed row heights (a million rows are never measured), the column
// widths of the list, "Fájlnév" hidden, header clicks sorting through the model, and the
// sort indicator following the model when the filters re-sort by date. Rows without a
// recording are shown in red.
#include "calls/CallListModel.h"

#include <QStyledItemDelegate>

class QTableView;

namespace drevan::calls {

// Paints the text of a row without a recording (NoRecordingRole) in red.
class CallRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

void setupCallListView(QTableView* view, CallListModel* model);

} // namespace drevan::calls

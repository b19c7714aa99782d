#pragma once
// Sets up a table view to show the call list as the page wants it: whole rows selected,
// nothing edited, fixed row heights (a million rows are never measured), columns as wide
// as their texts, "Fájlnév" hidden, header clicks sorting through the model, and the
// sort indicator following the model when the filters re-sort by date. Rows without a
// recording are shown in red. The address column takes the width the others leave.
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

// The width a column of the list starts with in `view`: what its header and its usual
// texts need in the view's fonts. The address column's is its design width, which the
// view then stretches to fill the page.
int fittedColumnWidth(const QTableView* view, int column);

} // namespace drevan::calls

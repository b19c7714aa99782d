#include "calls/ui/CallListView.h"

#include <QHeaderView>
#include <QTableView>

namespace drevan::calls {

void CallRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(CallListModel::NoRecordingRole).toBool())
        option->palette.setBrush(QPalette::Text, QColor(Qt::red));
}

void setupCallListView(QTableView* view, CallListModel* model) {
    view->setModel(model);
    view->setItemDelegate(new CallRowDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);

    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < ColumnCount; ++c) {
        view->setColumnWidth(c, CallListModel::columnWidth(c));
        view->setColumnHidden(c, CallListModel::columnHiddenAtStart(c));
    }
    header->setSectionResizeMode(ColIndicator, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(model->sortColumn(), model->sortOrder());
    view->setSortingEnabled(true);

    // The filters sort by date without a header click: show it. The model ignores the
    // sort request this causes, since the rows already are in that order.
    QObject::connect(model, &QAbstractItemModel::layoutChanged, header, [header, model] {
        if (header->sortIndicatorSection() != model->sortColumn() ||
            header->sortIndicatorOrder() != model->sortOrder())
            header->setSortIndicator(model->sortColumn(), model->sortOrder());
    });
    // The row-indicator column sorts nothing; its indicator goes back where it was.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, header, [header, model](int section) {
        if (section == ColIndicator) header->setSortIndicator(model->sortColumn(), model->sortOrder());
    });
}

} // namespace drevan::calls

#include "calls/ui/CallListView.h"

#include "calls/CallDate.h"
#include "calls/RecordLine.h"

#include <QDate>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace drevan::calls {

namespace {

// The widest text a column usually holds; empty for the columns sized otherwise.
QStringList sampleTexts(int column) {
    switch (column) {
    case ColDate:
        return {formatCallDate(QDate(2000, 12, 28))};
    case ColTime:
        return {QStringLiteral("00:00:00")};
    case ColNumber:
        return {QStringLiteral("+36000000000"), unknownNumberText()};
    case ColOperator:
        return {QStringLiteral("00")};
    case ColDirection:
        return {incomingText(), outgoingText()};
    case ColPort:
        return {QStringLiteral("0")};
    default:
        return {};
    }
}

} // namespace

int fittedColumnWidth(const QTableView* view, int column) {
    if (column == ColAddress) return CallListModel::columnWidth(column);
    const QHeaderView* header = view->horizontalHeader();
    const QStyle* style = view->style();
    // A cell's text has the focus frame's margin and one pixel on each side.
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    // The header keeps room for the sort arrow, whichever column is sorted.
    const int headerMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                             style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 4;
    const QFontMetrics cells = view->fontMetrics();
    int width = header->fontMetrics().horizontalAdvance(CallListModel::columnHeader(column)) + headerMargin;
    if (column == ColName) width = std::max(width, 11 * cells.averageCharWidth());
    for (const QString& sample : sampleTexts(column))
        width = std::max(width, cells.horizontalAdvance(sample) + cellMargin);
    if (column == ColIndicator) width = CallListModel::columnWidth(column);
    return width;
}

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
    // The arrows move between cells; Tab leaves the list, as it leaves any other control.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);

    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The list's design widths add up to more than the page has beside the navigation
    // bar: the columns of short, fixed-form texts get what their texts need, and the
    // address takes whatever width the window gives (the user still sizes the others,
    // and the exports take the widths as shown).
    for (int c = 0; c < ColumnCount; ++c) {
        view->setColumnWidth(c, fittedColumnWidth(view, c));
        view->setColumnHidden(c, CallListModel::columnHiddenAtStart(c));
    }
    header->setSectionResizeMode(ColIndicator, QHeaderView::Fixed);
    header->setSectionResizeMode(ColAddress, QHeaderView::Stretch);
    header->setStretchLastSection(false);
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

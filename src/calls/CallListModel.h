#pragma once
// The call list as a table model: a view over the compact store through a vector of the
// visible row ids, which filtering and sorting rebuild in one step. Column 0 is the row
// indicator; the headers and widths are here so that every view shows the same list.
#include "calls/CallStore.h"
#include "platform/LongSteps.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace drevan::calls {

class CallListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role {
        // true when the row has no recording (the view shows it in red)
        NoRecordingRole = Qt::UserRole + 1,
    };

    explicit CallListModel(QObject* parent = nullptr);

    static QString columnHeader(int column);
    static int columnWidth(int column);
    static bool columnHiddenAtStart(int column) { return column == ColFile; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A header click: sorts the visible rows by the column's raw values, stably.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const CallStore& store() const { return m_store; }
    // For in-place updates of cells (names and addresses); call cellsChanged() after.
    CallStore& mutableStore() { return m_store; }
    void cellsChanged(int firstColumn, int lastColumn);

    // The visible rows in display order.
    const std::vector<CallStore::RowId>& visibleRows() const { return m_visible; }
    CallStore::RowId idAt(int row) const { return m_visible[static_cast<size_t>(row)]; }
    QString text(int row, int column) const { return m_store.text(idAt(row), column); }
    int rowOf(CallStore::RowId id) const; // -1 when not visible
    // The search by call identifier: the first visible row, in display order, whose
    // "Fájlnév" contains the text, letter case ignored; -1 when none (always for "").
    int findFile(QStringView text) const;
    // The search bar under the list: the next (or previous) visible row after (before)
    // `fromRow`, going round at the ends, whose cell in `column` contains the text, letter
    // case ignored; -1 when none (always for "").
    int findInColumn(int column, QStringView text, int fromRow, bool forward) const;

    // Replaces every row (a build); all rows of the new store are visible in its order.
    void replaceStore(CallStore&& store);
    void clear();
    // Keeps the rows for which `keep(id)` holds; the visible ones keep their order.
    void retainRows(const std::function<bool(CallStore::RowId)>& keep);
    // A new first row (newcall). It is shown at the top, untested by the filters.
    CallStore::RowId prependRow(const CallRow& row);
    // Shows these rows in this order; selections follow their calls.
    void setVisibleRows(std::vector<CallStore::RowId> ids, int sortColumn, Qt::SortOrder order);

    // Header clicks go through this gate (none: they sort at once).
    void setGate(StepGate* gate) { m_gate = gate; }

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

  private:
    StepGate* m_gate = nullptr;
    CallStore m_store;
    std::vector<CallStore::RowId> m_visible;
    int m_sortColumn = ColDate;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_sorted = false; // m_visible is in the order of m_sortColumn/m_sortOrder
};

} // namespace drevan::calls

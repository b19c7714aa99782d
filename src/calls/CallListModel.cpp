/*
 * Shows the call store as a flat Qt table whose rows are the ids in m_visible, so filtering,
 * sorting, retaining and rebuilding only reorder or replace that id vector and the store. Each
 * reordering is bracketed by layoutAboutToBeChanged and layoutChanged, and the persistent indexes
 * (selection, current row) follow their call: the old row's id is read through idAt before
 * m_visible is replaced, then mapped to its new row. m_sorted records whether m_visible is in the
 * last sort's order; every change that can break that order clears it, so a later identical sort
 * request is not skipped wrongly.
 */
#include "calls/CallListModel.h"

#include <algorithm>

#include "calls/CallSort.h"

#include <QSize>

#include <array>
#include <iterator>
#include <unordered_map>

namespace drevan::calls {

namespace {
// One column's header text and the width columnWidth hands out for it.
struct ColumnInfo {
    const char* header; // UTF-8
    int width;
};
// One entry per column in column order; entry 0 is the indicator column, whose header is empty.
constexpr ColumnInfo kColumns[ColumnCount] = {
    {"", 30},     {"Dátum", 90},  {"Idő", 65},   {"Telefonszám", 100}, {"Név", 140},
    {"Cím", 218}, {"Kezelö", 81}, {"Irány", 90}, {"Port", 81},         {"Fájlnév", 71},
};
} // namespace

CallListModel::CallListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString CallListModel::columnHeader(int column) {
    // A column outside the table gives a null string instead of indexing past kColumns.
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kColumns[column].header) : QString();
}

int CallListModel::columnWidth(int column) {
    // 0 for a column outside the table.
    return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

int CallListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, one per visible id, so the store may hold
    // more rows than are shown.
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int CallListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CallListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of another model, out-of-range ones and ones with a parent before idAt
    // indexes m_visible, which it does unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CallStore::RowId id = idAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_store.text(id, index.column());
    case NoRecordingRole:
        return m_store.noRecording(id);
    default:
        return {};
    }
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return columnHeader(section);
    return {};
}

Qt::ItemFlags CallListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CallListModel::sort(int column, Qt::SortOrder order) {
    // The indicator column and unknown columns have no order, so the click is ignored and the
    // current order stays.
    if (column <= ColIndicator || column >= ColumnCount) return;
    // A header click during a long step waits for it: a filtering or a build would
    // otherwise replace the order the user asked for.
    auto work = [this, column, order] {
        // The view asks again for the order the filters have just made; nothing to do then.
        if (m_sorted && column == m_sortColumn && order == m_sortOrder) return;
        StepGate::Step step(m_gate, StepKind::Sorting);
        // Sorts a copy so that m_visible, which idAt reads for the persistent indexes, keeps the
        // old order until setVisibleRows has mapped them.
        std::vector<CallStore::RowId> ids = m_visible;
        sortByColumn(m_store, ids, column, order);
        setVisibleRows(std::move(ids), column, order);
    };
    if (m_gate)
        m_gate->run(work);
    else
        work();
}

void CallListModel::cellsChanged(int firstColumn, int lastColumn) {
    if (m_visible.empty()) return;
    // Every visible row in the column range is reported, as the in-place edit may have touched any
    // of them.
    Q_EMIT dataChanged(index(0, firstColumn), index(rowCount() - 1, lastColumn));
    // Edited texts may no longer be in sort order, so the next request for the same column and
    // direction sorts again instead of being skipped.
    m_sorted = false;
}

int CallListModel::rowOf(CallStore::RowId id) const {
    // A linear scan of the display order; its cost grows with the number of visible rows.
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i] == id) return static_cast<int>(i);
    return -1;
}

int CallListModel::findFile(QStringView text) const {
    // An empty text is contained in every file name, so it is refused before the scan.
    if (text.isEmpty()) return -1;
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (m_store.file(m_visible[i]).contains(text, Qt::CaseInsensitive)) return static_cast<int>(i);
    return -1;
}

int CallListModel::findInColumn(int column, QStringView text, int fromRow, bool forward) const {
    const auto rows = static_cast<int>(m_visible.size());
    if (text.isEmpty() || rows == 0 || column <= ColIndicator || column >= ColumnCount) return -1;
    // A column holds few distinct texts: each is tested once, the rows only by their ids.
    std::vector<char> poolHit;
    // File names are not pooled and are tested row by row; every other column fills poolHit,
    // indexed by the text's pool id, before the rows are walked.
    if (column != ColFile) {
        const StringPool& pool = m_store.pool(column);
        poolHit.resize(pool.size());
        for (quint32 id = 0; id < pool.size(); ++id)
            poolHit[id] = pool.at(id).contains(text, Qt::CaseInsensitive);
    }
    // Clamping to -1..rows lets -1 start a forward search at row 0 and rows start a backward one
    // at rows - 1. Example with rows = 5, fromRow = 4, forward: rows 0, 1, 2, 3 are tested, then 4
    // last.
    int row = std::clamp(fromRow, -1, rows);
    // Exactly rows steps, so each row is tested once and a search without a hit ends.
    for (int n = 0; n < rows; ++n) {
        row = forward ? (row + 1 >= rows ? 0 : row + 1) : (row - 1 < 0 ? rows - 1 : row - 1);
        const CallStore::RowId id = m_visible[static_cast<size_t>(row)];
        const bool hit = column == ColFile ? m_store.file(id).contains(text, Qt::CaseInsensitive)
                                           : poolHit[m_store.cellId(id, column)] != 0;
        if (hit) return row;
    }
    return -1;
}

namespace {
// Texts that tell one call from another across builds; name and address are left out,
// since the phone book may change them.
constexpr int kKeyColumns[] = {ColDate, ColTime, ColNumber, ColOperator, ColDirection, ColPort};

// The row of `store` that holds the call `old.text(id, ...)`, or -1. The key texts are
// looked up in the new pools once; the rows are then compared by their cell ids.
qint64 findCall(const CallStore& old, CallStore::RowId id, const CallStore& store,
                const std::vector<CallStore::RowId>& order) {
    // One new pool id per key column; if any key text is missing from the new pools, no row of the
    // new store can hold the call.
    std::array<quint32, std::size(kKeyColumns)> want{};
    for (size_t k = 0; k < std::size(kKeyColumns); ++k) {
        const StringPool& pool = store.pool(kKeyColumns[k]);
        const QString text = old.text(id, kKeyColumns[k]);
        // pool.size() stands for not found; the loop stops at the first matching id.
        quint32 found = pool.size();
        for (quint32 p = 0; p < pool.size() && found == pool.size(); ++p)
            if (sameText(pool.at(p), text)) found = p;
        if (found == pool.size()) return -1;
        want[k] = found;
    }
    const QStringView file = old.file(id);
    // The first matching position in `order` is returned, which replaceStore uses directly as the
    // new row, since every row of the new store is visible in that order.
    for (size_t r = 0; r < order.size(); ++r) {
        const CallStore::RowId n = order[r];
        bool same = true;
        for (size_t k = 0; k < std::size(kKeyColumns) && same; ++k)
            same = store.cellId(n, kKeyColumns[k]) == want[k];
        if (same && sameText(store.file(n), file)) return static_cast<qint64>(r);
    }
    return -1;
}
} // namespace

void CallListModel::replaceStore(CallStore&& store) {
    // The current row and the selection follow their call into the new list (a rebuild
    // keeps what the user chose); a call that is gone leaves them empty.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<CallStore::RowId> ids = store.idsInOrder();
    std::unordered_map<CallStore::RowId, qint64> newRow;
    // Each distinct call is looked up once, even when the current row and several selected cells
    // share it; idAt still reads the old m_visible here.
    for (const QModelIndex& i : before) {
        const CallStore::RowId id = idAt(i.row());
        if (!newRow.count(id)) newRow.emplace(id, findCall(m_store, id, store, ids));
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const qint64 r = newRow[idAt(i.row())];
        after.append(r < 0 ? QModelIndex() : createIndex(int(r), i.column()));
    }
    // The store and rows are replaced only now: findCall above reads the old store and idAt the
    // old visible rows.
    m_store = std::move(store);
    m_visible = std::move(ids);
    m_sorted = false;
    // The persistent indexes are moved between the two layout signals, so views read the new
    // places when layoutChanged arrives.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CallListModel::clear() {
    replaceStore(CallStore());
}

void CallListModel::retainRows(const std::function<bool(CallStore::RowId)>& keep) {
    const std::vector<CallStore::RowId> all = m_store.idsInOrder();
    // Nothing to remove: no layout signals are sent and the persistent indexes stay as they are.
    if (std::all_of(all.begin(), all.end(), keep)) return;
    // The current row and the selection stay with their calls; a call that goes takes
    // them along.
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The old ids are saved before retain, which may renumber the rows; its map translates them
    // afterwards.
    std::vector<CallStore::RowId> was;
    was.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before)
        was.push_back(idAt(i.row()));
    const CallStore::RowMap map = m_store.retain(keep);
    std::vector<CallStore::RowId> visible;
    visible.reserve(m_visible.size());
    // New id to new row, filled while the visible order is rebuilt, so each persistent index finds
    // its row without a scan.
    std::unordered_map<CallStore::RowId, int> rowOfNew;
    // Surviving visible rows keep their relative order, so m_sorted is left as it was.
    for (CallStore::RowId id : m_visible)
        if (const CallStore::RowId now = map(id); now != CallStore::kGone) {
            rowOfNew.emplace(now, static_cast<int>(visible.size()));
            visible.push_back(now);
        }
    m_visible = std::move(visible);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const CallStore::RowId now = map(was[static_cast<size_t>(k)]);
        // A removed call's index becomes invalid.
        const auto it = now == CallStore::kGone ? rowOfNew.end() : rowOfNew.find(now);
        after.append(it == rowOfNew.end() ? QModelIndex() : createIndex(it->second, before[k].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

CallStore::RowId CallListModel::prependRow(const CallRow& row) {
    // The new row goes in at row 0 of both the store order and the display, as the insert signals
    // announce.
    beginInsertRows(QModelIndex(), 0, 0);
    const CallStore::RowId id = m_store.prepend(row);
    m_visible.insert(m_visible.begin(), id);
    // The new row is not placed by any sort, so the list is no longer in sorted order.
    m_sorted = false;
    endInsertRows();
    return id;
}

void CallListModel::setVisibleRows(std::vector<CallStore::RowId> ids, int sortColumn, Qt::SortOrder order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the few persistent indexes (selection, current row) need their new places.
    const QModelIndexList before = persistentIndexList();
    std::unordered_map<CallStore::RowId, int> newRow;
    // -1 marks an id not yet found in the new order; only the ids held by persistent indexes are
    // looked up, in one pass over `ids`.
    for (const QModelIndex& i : before)
        newRow.emplace(idAt(i.row()), -1);
    if (!newRow.empty())
        for (size_t r = 0; r < ids.size(); ++r) {
            const auto it = newRow.find(ids[r]);
            // The first position wins should an id appear twice.
            if (it != newRow.end() && it->second < 0) it->second = static_cast<int>(r);
        }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int r = newRow[idAt(i.row())];
        // A call that is not among the new rows, such as one the filters removed, loses its
        // selection.
        after.append(r < 0 ? QModelIndex() : createIndex(r, i.column()));
    }
    m_visible = std::move(ids);
    m_sortColumn = sortColumn;
    m_sortOrder = order;
    // Records this order, so sort() skips a later request for the same column and direction.
    m_sorted = true;
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace drevan::calls

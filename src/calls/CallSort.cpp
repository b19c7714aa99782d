#include "calls/CallSort.h"

#include "calls/CallDate.h"

#include <algorithm>
#include <numeric>

namespace drevan::calls {
namespace {

using RowId = CallStore::RowId;

struct Keyed {
    quint64 key;
    quint32 pos;
};

// Sorts by precomputed keys; the position breaks ties, so a plain sort is stable.
void sortByKeys(std::vector<RowId>& ids, std::vector<Keyed>& keyed, Qt::SortOrder order) {
    if (order == Qt::AscendingOrder) {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key < b.key : a.pos < b.pos;
        });
    } else {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key > b.key : a.pos < b.pos;
        });
    }
    std::vector<RowId> sorted(ids.size());
    for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = ids[keyed[i].pos];
    ids.swap(sorted);
}

// 0 for an unreadable date, so that it is older than every date.
quint64 dayKey(const QString& text) {
    const QDate d = readCallDate(text);
    return d.isValid() ? static_cast<quint64>(d.toJulianDay() + 1) : 0;
}
quint64 timeKey(const QString& text) { return static_cast<quint64>(readCallTime(text) + 1); }

std::vector<quint64> poolKeys(const StringPool& pool, quint64 (*key)(const QString&)) {
    std::vector<quint64> keys(pool.size());
    for (quint32 i = 0; i < pool.size(); ++i) keys[i] = key(pool.at(i));
    return keys;
}

// Ranks of the distinct texts of a column under a comparison; equal texts share a rank.
template <class Less> std::vector<quint64> poolRanks(const StringPool& pool, Less less) {
    std::vector<quint32> order(pool.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return less(pool.at(a), pool.at(b)); });
    std::vector<quint64> rank(pool.size());
    quint64 r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(pool.at(order[i - 1]), pool.at(order[i]))) ++r;
        rank[order[i]] = r;
    }
    return rank;
}

bool numericLess(const QString& a, const QString& b) {
    const auto x = readInteger(a);
    const auto y = readInteger(b);
    if (x && y) return *x < *y;
    if (x.has_value() != y.has_value()) return x.has_value(); // integers first
    return a < b;
}

} // namespace

void sortByDate(const CallStore& store, std::vector<RowId>& ids, Qt::SortOrder order) {
    const auto days = poolKeys(store.pool(ColDate), dayKey);
    const auto times = poolKeys(store.pool(ColTime), timeKey);
    std::vector<Keyed> keyed(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto& row = store.row(ids[i]);
        keyed[i] = {days[row.cells[ColDate - 1]] * 86401u + times[row.cells[ColTime - 1]], static_cast<quint32>(i)};
    }
    sortByKeys(ids, keyed, order);
}

void sortByColumn(const CallStore& store, std::vector<RowId>& ids, int column, Qt::SortOrder order) {
    if (column == ColDate) return sortByDate(store, ids, order);
    if (column <= ColIndicator || column >= ColumnCount) return;
    if (column == ColFile) {
        std::vector<RowId> sorted = ids;
        std::stable_sort(sorted.begin(), sorted.end(), [&](RowId a, RowId b) {
            return order == Qt::AscendingOrder ? store.file(a) < store.file(b) : store.file(b) < store.file(a);
        });
        ids.swap(sorted);
        return;
    }
    const StringPool& pool = store.pool(column);
    std::vector<quint64> rank;
    switch (column) {
    case ColTime:
        rank = poolRanks(pool, [](const QString& a, const QString& b) {
            const int x = readCallTime(a), y = readCallTime(b);
            return x != y ? x < y : (x < 0 && a < b);
        });
        break;
    case ColOperator:
    case ColPort: rank = poolRanks(pool, numericLess); break;
    case ColName:
    case ColAddress:
        rank = poolRanks(pool, [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        break;
    default: rank = poolRanks(pool, [](const QString& a, const QString& b) { return a < b; });
    }
    std::vector<Keyed> keyed(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        keyed[i] = {rank[store.row(ids[i]).cells[static_cast<size_t>(column - 1)]], static_cast<quint32>(i)};
    sortByKeys(ids, keyed, order);
}

} // namespace drevan::calls

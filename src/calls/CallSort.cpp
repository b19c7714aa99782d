/*
 * Turns a column's ordering into one 64-bit key per row and sorts the row ids by those keys with a
 * stable radix sort, so equal values keep their previous order in both directions. Keys are worked
 * out once per distinct pooled text and then read per row through its cell id. Dates combine a day
 * key and a time key into one number; the other pooled columns use ranks of their texts under the
 * column's comparison. File names, which are not pooled, use a stable comparison sort instead.
 */
#include "calls/CallSort.h"

#include "calls/CallDate.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace drevan::calls {
namespace {

using RowId = CallStore::RowId;

// A row's key with its position in the input ids, so the sorted keys can be turned back into ids.
struct Keyed {
    quint64 key;
    quint32 pos;
};

// Sorts by precomputed keys; equal keys keep their positions' order, whichever the
// direction. A stable radix sort of the keys' range, eleven bits a pass: a million rows
// are sorted in a few passes over memory instead of twenty rounds of comparisons.
void sortByKeys(std::vector<RowId>& ids, std::vector<Keyed>& keyed, Qt::SortOrder order) {
    if (keyed.empty()) return;
    // Complementing reverses the order of unequal keys and keeps equal ones equal, so ties stay in
    // input order in both directions.
    if (order == Qt::DescendingOrder)
        for (Keyed& k : keyed)
            k.key = ~k.key;
    // Digits are taken from key - lo, so only the bits that vary across the keys need passes.
    quint64 lo = keyed[0].key;
    quint64 hi = lo;
    for (const Keyed& k : keyed) {
        lo = std::min(lo, k.key);
        hi = std::max(hi, k.key);
    }
    constexpr int kDigitBits = 11;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    std::vector<Keyed> other(keyed.size());
    // Stops when no higher digit of hi - lo is set: a range of 5000 needs two passes, since 5000
    // >> 22 is 0, and shift < 64 keeps the shift in range. Each pass is a stable counting sort, so
    // the whole sort is stable.
    for (int shift = 0; shift < 64 && ((hi - lo) >> shift) != 0; shift += kDigitBits) {
        std::vector<size_t> start(kBuckets + 1, 0);
        for (const Keyed& k : keyed)
            ++start[(((k.key - lo) >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        for (const Keyed& k : keyed)
            other[start[((k.key - lo) >> shift) & (kBuckets - 1)]++] = k;
        keyed.swap(other);
    }
    std::vector<RowId> sorted(ids.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        sorted[i] = ids[keyed[i].pos];
    ids.swap(sorted);
}

// 0 for an unreadable date, so that it is older than every date.
quint64 dayKey(const QString& text) {
    const QDate d = readCallDate(text);
    // Julian day + 1, so a readable date never gets the key 0 kept for unreadable ones.
    return d.isValid() ? static_cast<quint64>(d.toJulianDay() + 1) : 0;
}
quint64 timeKey(const QString& text) {
    // Shifted by one so that an unreadable time has key 0, below every readable one, as the time
    // sort expects.
    return static_cast<quint64>(readCallTime(text) + 1);
}

std::vector<quint64> poolKeys(const StringPool& pool, quint64 (*key)(const QString&)) {
    std::vector<quint64> keys(pool.size());
    for (quint32 i = 0; i < pool.size(); ++i)
        keys[i] = key(pool.at(i));
    return keys;
}

// Ranks of the distinct texts of a column under a comparison of their ids; texts that
// compare equal share a rank.
template <class Less> std::vector<quint64> rankIds(quint32 count, Less less) {
    // Ids are sorted by `less`; the rank rises only where the previous id is strictly less, so ids
    // with equal texts share one, and std::sort's instability cannot show.
    std::vector<quint32> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), less);
    std::vector<quint64> rank(count);
    quint64 r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i])) ++r;
        rank[order[i]] = r;
    }
    return rank;
}

template <class Less> std::vector<quint64> poolRanks(const StringPool& pool, Less less) {
    return rankIds(pool.size(), [&](quint32 a, quint32 b) { return less(pool.at(a), pool.at(b)); });
}

// Integers by value first, then the other texts by their text.
std::vector<quint64> numericRanks(const StringPool& pool) {
    std::vector<std::optional<qint64>> values(pool.size());
    for (quint32 i = 0; i < pool.size(); ++i)
        values[i] = readInteger(pool.at(i));
    return rankIds(pool.size(), [&](quint32 a, quint32 b) {
        const auto& x = values[a];
        const auto& y = values[b];
        // Both integers: by value, so "9" comes before "10".
        if (x && y) return *x < *y;
        // Exactly one integer: it comes first.
        if (x.has_value() != y.has_value()) return x.has_value();
        return pool.at(a) < pool.at(b);
    });
}

} // namespace

void sortByDate(const CallStore& store, std::vector<RowId>& ids, Qt::SortOrder order) {
    const auto days = poolKeys(store.pool(ColDate), dayKey);
    const auto times = poolKeys(store.pool(ColTime), timeKey);
    std::vector<Keyed> keyed(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto& row = store.row(ids[i]);
        // Provided time keys stay below 86401, the day decides first: day key 2 with time key 0
        // gives 172802, above day key 1 with time key 86400, which gives 172801.
        keyed[i] = {days[row.cells[ColDate - 1]] * 86401u + times[row.cells[ColTime - 1]],
                    static_cast<quint32>(i)};
    }
    sortByKeys(ids, keyed, order);
}

void sortByColumn(const CallStore& store, std::vector<RowId>& ids, int column, Qt::SortOrder order) {
    if (column == ColDate) return sortByDate(store, ids, order);
    // Indicator and unknown columns leave the ids unchanged.
    if (column <= ColIndicator || column >= ColumnCount) return;
    if (column == ColFile) {
        // stable_sort with swapped operands for descending keeps ties in input order either way.
        std::vector<RowId> sorted = ids;
        std::stable_sort(sorted.begin(), sorted.end(), [&](RowId a, RowId b) {
            return order == Qt::AscendingOrder ? store.file(a) < store.file(b)
                                               : store.file(b) < store.file(a);
        });
        ids.swap(sorted);
        return;
    }
    const StringPool& pool = store.pool(column);
    std::vector<quint64> rank;
    switch (column) {
    case ColTime: {
        const auto times = poolKeys(pool, timeKey);
        // Unreadable times (key 0) first, ordered by their text.
        rank = rankIds(pool.size(), [&](quint32 a, quint32 b) {
            return times[a] != times[b] ? times[a] < times[b] : (times[a] == 0 && pool.at(a) < pool.at(b));
        });
        break;
    }
    case ColOperator:
    case ColPort:
        rank = numericRanks(pool);
        break;
    case ColName:
    case ColAddress:
        rank =
            poolRanks(pool, [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        break;
    default:
        rank = poolRanks(pool, [](const QString& a, const QString& b) { return a < b; });
    }
    std::vector<Keyed> keyed(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        keyed[i] = {rank[store.row(ids[i]).cells[static_cast<size_t>(column - 1)]], static_cast<quint32>(i)};
    sortByKeys(ids, keyed, order);
}

} // namespace drevan::calls

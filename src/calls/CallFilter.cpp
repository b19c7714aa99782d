/*
 * Keeps the call-list filter state and turns it into row tests. filterSelect records each menu
 * choice in the button caption, the button tag, the menu's current item and the condition text of
 * that column. The day menu and the "Beállít" range also set a DateCondition, which carries the
 * meaning the rows are tested against. compile turns the conditions into per-column accept tables
 * indexed by the ids of the store's pooled texts, so Matcher::passes needs one look-up per
 * conditioned column. filterRows runs a matcher over the store's row ids, breathing and reporting
 * progress, then sorts the rows that pass by date.
 */
#include "calls/CallFilter.h"

#include "calls/CallDate.h"
#include "calls/CallSort.h"
#include "calls/RecordLine.h"
#include "platform/Clock.h"

#include "platform/LongSteps.h"

namespace drevan::calls {
namespace {

QString filteredText() {
    return QStringLiteral("Szűrve");
}
// "Mind" is also item 0 of every menu, the choice that sets no condition.
QString allText() {
    return QStringLiteral("Mind");
}

// Only ASCII spaces are trimmed from both ends, not tabs. For example, " 3  " becomes "3", so a
// padded port cell still equals the line slot "3".
QStringView stripSpaces(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

// The kinds differ only at their ends. FromUntil includes a and excludes b, while Between excludes
// both. For example, Between with a = day 4 and b = day 8 accepts days 5, 6 and 7.
bool DateCondition::passes(QDate date) const {
    switch (kind) {
    case None:
        return true;
    case Equal:
        return date.isValid() && date == a;
    case FromUntil:
        return date.isValid() && a <= date && date < b;
    case Between:
        return date.isValid() && a < date && date < b;
    }
    return false;
}

// None gives an empty text, so writing it into the date slot clears that column's condition.
QString DateCondition::text() const {
    switch (kind) {
    case None:
        break;
    case Equal:
        return QStringLiteral("=") + formatCallDate(a);
    case FromUntil:
        return QStringLiteral(">=") + formatCallDate(a) + QStringLiteral(" & =<") + formatCallDate(b);
    case Between:
        return QStringLiteral(">") + formatCallDate(a) + QStringLiteral(" & <") + formatCallDate(b);
    }
    return QString();
}

// Every button starts on "Mind" with tag 0 and every menu on item 0. m_dateCondition stays None,
// so no row is filtered out until a choice is made.
CallFilter::CallFilter() {
    m_caption.fill(allText());
    m_tag.fill(0);
    m_defaultItem.fill(0);
    m_dateFrom = QDate(2012, 1, 1);
    m_dateTo = QDate(2030, 1, 1);
}

// The lists are function-local statics, built on the first call and kept for the program's life,
// so the returned references stay valid. Days is also the answer for any value the switch does not
// name.
const QStringList& CallFilter::menuItems(FilterMenu menu) {
    static const QStringList lines = {allText(),
                                      QStringLiteral("Vonal 1"),
                                      QStringLiteral("Vonal 2"),
                                      QStringLiteral("Vonal 3"),
                                      QStringLiteral("Vonal 4"),
                                      QStringLiteral("Vonal 5"),
                                      QStringLiteral("Vonal 6"),
                                      QStringLiteral("Vonal 7"),
                                      QStringLiteral("Vonal 8")};
    static const QStringList ops = {allText(), QStringLiteral("Operátor 1"), QStringLiteral("Operátor 2"),
                                    QStringLiteral("Operátor 3"), QStringLiteral("Operátor 4")};
    static const QStringList direction = {allText(), incomingText(), outgoingText()};
    static const QStringList days = {allText(), QStringLiteral("Mai nap"), QStringLiteral("Tegnap"),
                                     QStringLiteral("Elmúlt hét"), QStringLiteral("Elmúlt 30 nap")};
    switch (menu) {
    case FilterMenu::Lines:
        return lines;
    case FilterMenu::Ops:
        return ops;
    case FilterMenu::Direction:
        return direction;
    case FilterMenu::Days:
        break;
    }
    return days;
}

QString CallFilter::menuName(FilterMenu menu) {
    switch (menu) {
    case FilterMenu::Lines:
        return QStringLiteral("FilterLineMenu");
    case FilterMenu::Ops:
        return QStringLiteral("FilterOpsMenu");
    case FilterMenu::Direction:
        return QStringLiteral("FilterTypeMenu");
    case FilterMenu::Days:
        break;
    }
    return QStringLiteral("FilterDaysMenu");
}

// Item n needs bit n-1. For example, access 0x05 enables "Vonal 1" and "Vonal 3". Negative indices
// and indices above 8 are disabled.
bool CallFilter::lineItemEnabled(int index, quint32 access) {
    if (index == 0) return true;
    return index >= 1 && index <= 8 && (access & (1u << (index - 1)));
}

// A column outside 0..10 yields a reference to a static empty string, so a caller can keep the
// reference without checking the range first.
const QString& CallFilter::slot(int column) const {
    static const QString none;
    return column >= 0 && column < static_cast<int>(m_slots.size()) ? m_slots[static_cast<size_t>(column)]
                                                                    : none;
}

// Builds the date condition for a day item and moves the pickers to match it. With today as T,
// item 3 accepts T-8 up to T: the bound T+1 is excluded by FromUntil. The pickers then show T-8
// and T.
void CallFilter::setDays(int item) {
    const QDate today = Clock::today();
    DateCondition c;
    switch (item) {
    case 1:
        c = {DateCondition::Equal, today, QDate()};
        m_dateFrom = m_dateTo = today;
        break;
    case 2:
        c = {DateCondition::Equal, today.addDays(-1), QDate()};
        m_dateFrom = m_dateTo = today.addDays(-1);
        break;
    // The documented spans: a week reaches back eight days, thirty days thirty-one.
    case 3:
        // The upper bound is tomorrow because FromUntil excludes b, so today's calls pass.
        c = {DateCondition::FromUntil, today.addDays(-8), today.addDays(1)};
        m_dateFrom = today.addDays(-8);
        m_dateTo = today;
        break;
    case 4:
        c = {DateCondition::FromUntil, today.addDays(-31), today.addDays(1)};
        m_dateFrom = today.addDays(-31);
        m_dateTo = today;
        break;
    // Item 0, and any item not named above, leaves c as None: the date slot empties and the
    // caption returns to "Mind". The pickers still move, to fixed bounds.
    default:
        m_dateFrom = QDate(2010, 1, 1);
        m_dateTo = QDate(2020, 1, 1);
        break;
    }
    // The new condition replaces any earlier "Beállít" range.
    m_dateCondition = c;
    m_slots[ColDate] = c.text();
    m_caption[index(FilterButton::Date)] = item == 0 ? allText() : filteredText();
}

// The caption, current item and slot are rewritten on every valid call. Only a difference from the
// button's tag counts as a change.
bool CallFilter::filterSelect(FilterMenu menu, int i) {
    const QStringList& items = menuItems(menu);
    if (i < 0 || i >= items.size()) return false;
    m_defaultItem[index(menu)] = i;
    // Each menu writes onto its own button, whichever button opened last.
    const auto button = static_cast<FilterButton>(static_cast<int>(menu));
    m_caption[index(button)] = items[i];
    bool changed = false;
    if (m_tag[index(button)] != i) {
        m_tag[index(button)] = i;
        changed = true;
    }
    switch (menu) {
    case FilterMenu::Lines:
        // The line slot is the line number itself, "1" to "8".
        m_slots[ColPort] = i == 0 ? QString() : QString::number(i);
        break;
    case FilterMenu::Ops:
        // The operator slot is the item plus ten. For example, "Operátor 2" gives "12", which
        // compile compares with the trimmed operator cell.
        m_slots[ColOperator] = i == 0 ? QString() : QString::number(i + 10);
        break;
    case FilterMenu::Direction:
        // The direction slot is the menu caption, so the cell must hold the same incoming or
        // outgoing text.
        m_slots[ColDirection] = i == 0 ? QString() : items[i];
        break;
    case FilterMenu::Days:
        setDays(i);
        break;
    }
    return changed;
}

// The range is widened by one day on each side so both picker dates count. With pickers D1..D2, a
// = D1-1 and b = D2+1, and Between accepts D1 through D2. The day menu shows "Mind" again but
// setDays is not called, so the range condition stays in force.
void CallFilter::filterSelectRange() {
    m_dateCondition = {DateCondition::Between, m_dateFrom.addDays(-1), m_dateTo.addDays(1)};
    m_slots[ColDate] = m_dateCondition.text();
    m_caption[index(FilterButton::Date)] = filteredText();
    m_defaultItem[index(FilterMenu::Days)] = 0;
    m_caption[index(FilterButton::Days)] = menuItems(FilterMenu::Days).first();
    // Names no item, so that any next day choice counts as a change and replaces the range.
    m_tag[index(FilterButton::Days)] = -1;
}

// Re-selecting the day item moves the relative days along with today. After a "Beállít" range the
// current item is 0, so the range is kept unchanged.
bool CallFilter::dateChanged() {
    const int item = defaultItem(FilterMenu::Days);
    if (item == 0) return false;
    storedLastButton(FilterButton::Days);
    filterSelect(FilterMenu::Days, item);
    return true;
}

// Returns the result of filterSelect, so it is true only when the line button's tag was not
// already 0.
bool CallFilter::resetLineFilter() {
    storedLastButton(FilterButton::Lines);
    return filterSelect(FilterMenu::Lines, 0);
}

// Only slots 1 to 9 are examined; columns 0 and 10 never count as a condition.
bool CallFilter::hasConditions() const {
    for (int c = 1; c <= 9; ++c)
        if (!m_slots[static_cast<size_t>(c)].isEmpty()) return true;
    return false;
}

// Each conditioned column costs one pass over its string pool, not one per row. For example,
// 100000 rows with 400 distinct dates need 400 date parses. The date column is judged by
// m_dateCondition, never by its slot text.
CallFilter::Matcher CallFilter::compile(const CallStore& store) const {
    Matcher m;
    if (m_dateCondition.kind != DateCondition::None) {
        const StringPool& pool = store.pool(ColDate);
        auto& accept = m.m_accept[ColDate - 1];
        accept.resize(pool.size());
        for (quint32 i = 0; i < pool.size(); ++i)
            accept[i] = m_dateCondition.passes(readCallDate(pool.at(i)));
        m.m_columns.push_back(ColDate);
    }
    for (int column : {ColOperator, ColDirection, ColPort}) {
        const QString& value = m_slots[static_cast<size_t>(column)];
        if (value.isEmpty()) continue;
        const StringPool& pool = store.pool(column);
        auto& accept = m.m_accept[static_cast<size_t>(column - 1)];
        accept.resize(pool.size());
        for (quint32 i = 0; i < pool.size(); ++i)
            accept[i] = stripSpaces(pool.at(i)) == value;
        m.m_columns.push_back(column);
    }
    return m;
}

// Only the conditioned columns are checked, so with no conditions every row passes.
bool CallFilter::Matcher::passes(const CallStore& store, CallStore::RowId id) const {
    const auto& row = store.row(id);
    for (int column : m_columns) {
        const auto& accept = m_accept[static_cast<size_t>(column - 1)];
        const quint32 cell = row.cells[static_cast<size_t>(column - 1)];
        // A text interned after compiling cannot have been seen: it fails.
        if (cell >= accept.size() || !accept[cell]) return false;
    }
    return true;
}

std::vector<CallStore::RowId> filterRows(const CallStore& store, const CallFilter& filter,
                                         Qt::SortOrder order, const std::function<void()>& breathe,
                                         const std::function<void(int)>& progress) {
    if (progress) progress(0);
    const CallFilter::Matcher matcher = filter.compile(store);
    if (breathe) breathe();
    std::vector<CallStore::RowId> all = store.idsInOrder();
    std::vector<CallStore::RowId> visible;
    visible.reserve(all.size());
    Pacer pacer;
    int lastPercent = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (matcher.passes(store, all[i])) visible.push_back(all[i]);
        // The pacer is consulted only once every 1024 rows, at indices 1023, 2047 and so on.
        // Progress only rises: for example, index 2047 of 10000 reports 20.
        if ((i & 0x3FF) == 0x3FF && pacer.due()) {
            const int percent = static_cast<int>(i * 100 / all.size());
            if (progress && percent > lastPercent) progress(lastPercent = percent);
            if (breathe) breathe();
            pacer.restart();
        }
    }
    if (progress) progress(100);
    if (breathe) breathe(); // "Szűrés, rendezés": the rows are tested, the sort follows
    // Sorting comes after filtering, so only the rows that passed are sorted.
    sortByDate(store, visible, order);
    return visible;
}

} // namespace drevan::calls

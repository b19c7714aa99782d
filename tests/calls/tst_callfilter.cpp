/*
 * Checks `CallFilter`, `filterRows` and the date and column sorts. A menu choice turns into slot
 * text per column, captions for the buttons and dates for the pickers; `filterRows` then tests a
 * `CallStore` against those slots and returns row ids in date order. `pinToday` fixes `Clock` at
 * noon so day choices are computed from a known today, and `cleanup` clears it after every slot.
 * `call` builds a row from the date, time, port, operator and direction columns, and `column`
 * reads one column across a list of ids so results compare as text lists.
 */
#include "calls/CallDate.h"
#include "calls/CallFilter.h"
#include "calls/CallSort.h"
#include "platform/Clock.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace drevan::calls;
using drevan::Clock;

namespace {

// Noon keeps the pinned time in the middle of the chosen day.
void pinToday(QDate d) {
    Clock::setFixed(QDateTime(d, QTime(12, 0)));
}

// Columns not passed stay empty, which the sort tests use as unreadable time.
CallRow call(const QString& date, const QString& time = {}, const QString& port = {}, const QString& op = {},
             const QString& direction = {}) {
    CallRow r;
    r[ColDate] = date;
    r[ColTime] = time;
    r[ColPort] = port;
    r[ColOperator] = op;
    r[ColDirection] = direction;
    return r;
}

QStringList column(const CallStore& store, const std::vector<CallStore::RowId>& ids, int col) {
    QStringList out;
    for (auto id : ids)
        out << store.text(id, col);
    return out;
}

} // namespace

class TestCallFilter : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Runs after each test slot, so a pinned today never leaks into the next one.
    void cleanup() { Clock::clearFixed(); }
    void dayItems_data();
    void dayItems();
    void dateRange();
    void plainValues_data();
    void plainValues();
    void selectSemantics();
    void dateChangeRecomputes();
    void lineItems();
    void sortByDateStable();
    void sortIsAStableSortOfTheValues_data();
    void sortIsAStableSortOfTheValues();
    void headerSort_data();
    void headerSort();
};

void TestCallFilter::dayItems_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QDate>("first"); // first and last day listed; invalid: every row
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("pickerFrom");
    QTest::addColumn<QDate>("pickerTo");
    QTest::addColumn<QString>("dateCaption");
    const QDate d(2024, 3, 10);
    // Item 0 sets no date slot and returns false because it is already the current choice; the
    // pickers then show 2010-01-01 to 2020-01-01.
    QTest::newRow("Mind") << d << 0 << "" << QDate() << QDate() << QDate(2010, 1, 1) << QDate(2020, 1, 1)
                          << "Mind";
    QTest::newRow("Mai nap") << d << 1 << "=2024. 03. 10." << d << d << d << d << "Szűrve";
    QTest::newRow("Tegnap over a leap day")
        << QDate(2024, 3, 1) << 2 << "=2024. 02. 29." << QDate(2024, 2, 29) << QDate(2024, 2, 29)
        << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "Szűrve";
    QTest::newRow("Tegnap over new year")
        << QDate(2024, 1, 1) << 2 << "=2023. 12. 31." << QDate(2023, 12, 31) << QDate(2023, 12, 31)
        << QDate(2023, 12, 31) << QDate(2023, 12, 31) << "Szűrve";
    // The slot text runs from today-8 to today+1, yet the rows listed run from 2024-03-02 to
    // today, nine calls though the store also holds later days.
    QTest::newRow("Elmúlt hét: nine days") << d << 3 << ">=2024. 03. 02. & =<2024. 03. 11."
                                           << QDate(2024, 3, 2) << d << QDate(2024, 3, 2) << d << "Szűrve";
    // Over new year: 26 to 31 December is six days and 1 to 3 January three more, nine in all.
    QTest::newRow("Elmúlt hét over new year")
        << QDate(2024, 1, 3) << 3 << ">=2023. 12. 26. & =<2024. 01. 04." << QDate(2023, 12, 26)
        << QDate(2024, 1, 3) << QDate(2023, 12, 26) << QDate(2024, 1, 3) << "Szűrve";
    // From today-31: 8 to 29 February is 22 days (2024 is a leap year) and 1 to 10 March ten more,
    // giving 32.
    QTest::newRow("Elmúlt 30 nap: 32 days") << d << 4 << ">=2024. 02. 08. & =<2024. 03. 11."
                                            << QDate(2024, 2, 8) << d << QDate(2024, 2, 8) << d << "Szűrve";
    // In 2023 February has 28 days: 29 to 31 January, all of February and 1 March make 3 + 28 + 1
    // = 32.
    QTest::newRow("Elmúlt 30 nap over February")
        << QDate(2023, 3, 1) << 4 << ">=2023. 01. 29. & =<2023. 03. 02." << QDate(2023, 1, 29)
        << QDate(2023, 3, 1) << QDate(2023, 1, 29) << QDate(2023, 3, 1) << "Szűrve";
}

void TestCallFilter::dayItems() {
    QFETCH(QDate, today);
    QFETCH(int, item);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    pinToday(today);
    // One call a day around today, in loose and strict forms, plus unreadable dates.
    CallStore store;
    // Covers 49 days, from today-45 to today+3; odd days use the strict form and even days the
    // loose "2024.3.10" form, so both forms must pass a date slot.
    for (QDate day = today.addDays(-45); day <= today.addDays(3); day = day.addDays(1))
        store.append(call(day.day() % 2
                              ? formatCallDate(day)
                              : QStringLiteral("%1.%2.%3").arg(day.year()).arg(day.month()).arg(day.day())));
    // An unreadable word and an empty date only pass when no date slot is set.
    store.append(call(QStringLiteral("tegnap")));
    store.append(call(QString()));

    CallFilter f;
    // `filterSelect` returns true only for a change; item 0 is the starting choice, so selecting
    // it again returns false.
    QCOMPARE(f.filterSelect(FilterMenu::Days, item), item != 0);
    QTEST(f.slot(ColDate), "slot");
    QTEST(f.dateFrom(), "pickerFrom");
    QTEST(f.dateTo(), "pickerTo");
    QTEST(f.caption(FilterButton::Date), "dateCaption");
    QCOMPARE(f.caption(FilterButton::Days), CallFilter::menuItems(FilterMenu::Days)[item]);

    const auto ids = filterRows(store, f, Qt::AscendingOrder);
    if (!first.isValid()) {
        // With no date condition every row passes, the two unreadable ones included: 49 + 2 = 51.
        QCOMPARE(qsizetype(ids.size()), store.size());
        return;
    }
    QList<QDate> days;
    for (auto id : ids)
        days << readCallDate(store.text(id, ColDate));
    // One call a day means the number of listed rows equals the days from first to last, counted
    // inclusively.
    QCOMPARE(days.size(), int(first.daysTo(last) + 1));
    QCOMPARE(days.first(), first);
    QCOMPARE(days.last(), last);
}

void TestCallFilter::dateRange() {
    pinToday(QDate(2024, 3, 10));
    CallStore store;
    for (QDate day(2024, 2, 25); day <= QDate(2024, 3, 10); day = day.addDays(1))
        store.append(call(formatCallDate(day)));
    CallFilter f;
    f.filterSelect(FilterMenu::Days, 1);
    f.setDateFrom(QDate(2024, 3, 1));
    f.setDateTo(QDate(2024, 3, 5));
    // The picked days 1 to 5 March become strict bounds one day outside them, and the days menu
    // drops to item 0 with tag -1.
    f.filterSelectRange();
    QCOMPARE(f.slot(ColDate), QStringLiteral(">2024. 02. 29. & <2024. 03. 06."));
    QCOMPARE(f.caption(FilterButton::Date), QStringLiteral("Szűrve"));
    QCOMPARE(f.caption(FilterButton::Days), QStringLiteral("Mind"));
    QCOMPARE(f.defaultItem(FilterMenu::Days), 0);
    QCOMPARE(f.tag(FilterButton::Days), -1);
    const auto ids = filterRows(store, f, Qt::AscendingOrder);
    QCOMPARE(column(store, ids, ColDate), (QStringList{"2024. 03. 01.", "2024. 03. 02.", "2024. 03. 03.",
                                                       "2024. 03. 04.", "2024. 03. 05."}));
    // A later day choice replaces the range, even "Mind", which the days button shows.
    QVERIFY(f.filterSelect(FilterMenu::Days, 0));
    QCOMPARE(f.slot(ColDate), QString());
    QCOMPARE(f.caption(FilterButton::Date), QStringLiteral("Mind"));
}

void TestCallFilter::plainValues_data() {
    QTest::addColumn<QList<int>>("choice"); // pairs of menu, index
    QTest::addColumn<QStringList>("slots"); // slot 6, 7, 8
    QTest::addColumn<QList<int>>("listed"); // rows of the fixture that pass
    // A line choice fills only the port slot; row 1 passes because blanks are trimmed, and rows 2
    // ("13") and 5 ("03") fail because the match is on whole text.
    QTest::newRow("Vonal 3") << QList<int>{int(FilterMenu::Lines), 3} << QStringList{"", "", "3"}
                             << QList<int>{0, 1};
    // Operator item n becomes the slot text "1n", here "12", so row 4 with operator "2" does not
    // match.
    QTest::newRow("Operátor 2") << QList<int>{int(FilterMenu::Ops), 2} << QStringList{"12", "", ""}
                                << QList<int>{3};
    QTest::newRow("Bejövö") << QList<int>{int(FilterMenu::Direction), 1} << QStringList{"", "Bejövö", ""}
                            << QList<int>{0, 1, 4};
    // Two choices combine, so a row must meet both: only row 4 is incoming on port 2.
    QTest::newRow("Bejövö and Vonal 2")
        << QList<int>{int(FilterMenu::Direction), 1, int(FilterMenu::Lines), 2}
        << QStringList{"", "Bejövö", "2"} << QList<int>{4};
    QTest::newRow("Kimenö and Operátor 2")
        << QList<int>{int(FilterMenu::Direction), 2, int(FilterMenu::Ops), 2}
        << QStringList{"12", "Kimenö", ""} << QList<int>{3};
    // Going back to item 0 empties the slot, and every row, the empty one included, passes.
    QTest::newRow("back to Mind") << QList<int>{int(FilterMenu::Lines), 3, int(FilterMenu::Lines), 0}
                                  << QStringList{"", "", ""} << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

void TestCallFilter::plainValues() {
    QFETCH(QList<int>, choice);
    QFETCH(QStringList, slots);
    QFETCH(QList<int>, listed);
    CallStore store;
    const QString d = QStringLiteral("2024. 03. 05.");
    const std::vector<CallRow> rows = {
        call(d, "", "3", "11", "Bejövö"),   // 0
        call(d, "", " 3 ", "11", "Bejövö"), // 1: blanks around the value are ignored
        call(d, "", "13", "11", "Kimenö"),  // 2: 13 is not 3
        call(d, "", "4", "12", "Kimenö"),   // 3
        call(d, "", "2", "2", "Bejövö"),    // 4: operator 2 is not "Operátor 2"
        call(d, "", "03", "14", "bejövö"),  // 5: exact text, letter case included
        call(d, "", "", "", ""),            // 6
    };
    for (const auto& r : rows)
        store.append(r);
    CallFilter f;
    // `choice` is read as menu/index pairs, and a trailing odd entry would be ignored.
    for (int i = 0; i + 1 < choice.size(); i += 2)
        f.filterSelect(static_cast<FilterMenu>(choice[i]), choice[i + 1]);
    QCOMPARE((QStringList{f.slot(ColOperator), f.slot(ColDirection), f.slot(ColPort)}), slots);
    const auto ids = filterRows(store, f, Qt::AscendingOrder);
    QList<int> got;
    for (auto id : ids)
        got << int(id);
    // Every row shares one date, so the ids are sorted before comparing rather than relying on
    // filter order.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, listed);
}

void TestCallFilter::selectSemantics() {
    CallFilter f;
    QVERIFY(f.filterSelect(FilterMenu::Days, 1));
    QVERIFY(!f.filterSelect(FilterMenu::Days, 1)); // the same choice again applies nothing
    QVERIFY(!f.filterSelect(FilterMenu::Days, 5)); // no such item
    QVERIFY(!f.filterSelect(FilterMenu::Lines, -1));
    // `defaultItem` reports the current choice of the menu, here 1 after the earlier selection.
    QCOMPARE(f.defaultItem(FilterMenu::Days), 1);
    // The choice lands on its own menu's button, whichever button opened last.
    f.storedLastButton(FilterButton::Days);
    QVERIFY(f.filterSelect(FilterMenu::Ops, 4));
    QCOMPARE(f.caption(FilterButton::Ops), QStringLiteral("Operátor 4"));
    QCOMPARE(f.caption(FilterButton::Days), QStringLiteral("Mai nap"));
    // Operator item 4 gives "14", following the "1n" rule.
    QCOMPARE(f.slot(ColOperator), QStringLiteral("14"));
    QCOMPARE(f.tag(FilterButton::Ops), 4);
    // Slots 0 and 10 are never set.
    QCOMPARE(f.slot(0), QString());
    QCOMPARE(f.slot(10), QString());
    // Both a day and an operator condition are set, so the filter has conditions.
    QVERIFY(f.hasConditions());
}

void TestCallFilter::dateChangeRecomputes() {
    pinToday(QDate(2024, 3, 10));
    CallFilter f;
    QVERIFY(!f.dateChanged()); // "Mind": nothing to recompute
    f.filterSelect(FilterMenu::Days, 1);
    f.storedLastButton(FilterButton::Lines);
    pinToday(QDate(2024, 3, 11));
    // Only a day choice depends on today: a new date rewrites the "Mai nap" slot, returns true and
    // sets the last button back to Days.
    QVERIFY(f.dateChanged());
    QCOMPARE(f.slot(ColDate), QStringLiteral("=2024. 03. 11."));
    QCOMPARE(f.lastButton(), FilterButton::Days);
    // After a range the days menu shows "Mind": the range is kept.
    f.filterSelectRange();
    const QString range = f.slot(ColDate);
    pinToday(QDate(2024, 3, 12));
    QVERIFY(!f.dateChanged());
    QCOMPARE(f.slot(ColDate), range);
}

void TestCallFilter::lineItems() {
    const quint32 mask = 0x05; // lines 1 and 3
    // Item 0 is always enabled; item n needs bit n-1, so 0x05 (bits 0 and 2) enables items 1 and
    // 3.
    QVERIFY(CallFilter::lineItemEnabled(0, mask));
    QVERIFY(CallFilter::lineItemEnabled(1, mask));
    QVERIFY(!CallFilter::lineItemEnabled(2, mask));
    QVERIFY(CallFilter::lineItemEnabled(3, mask));
    // Item 9 lies past the nine items (0 to 8) and is disabled even with every bit set.
    QVERIFY(!CallFilter::lineItemEnabled(9, 0xFFFFFFFFu));
    QCOMPARE(CallFilter::menuItems(FilterMenu::Lines).size(), 9);
    QCOMPARE(CallFilter::menuItems(FilterMenu::Direction)[2], QStringLiteral("Kimenö"));
    QCOMPARE(CallFilter::menuName(FilterMenu::Ops), QStringLiteral("FilterOpsMenu"));
}

void TestCallFilter::sortByDateStable() {
    CallStore store;
    // id: date, time
    store.append(call("2024. 03. 05.", "10:00", "a")); // 0
    store.append(call("2024.3.6", "09:00", "b"));      // 1
    store.append(call("2024. 03. 05.", "9:30", "c"));  // 2: earlier than 10:00 although "9" > "1"
    store.append(call("rossz", "23:00", "d"));         // 3: unreadable date, oldest
    store.append(call("2024. 03. 05.", "10:00", "e")); // 4: same as 0
    store.append(call("2024. 03. 06.", "", "f"));      // 5: unreadable time, oldest of its day
    store.append(call("2023. 12. 31.", "10:00", "g")); // 6
    // `idsInOrder` gives the ids in append order, which is the starting point for a stable sort.
    std::vector<CallStore::RowId> ids = store.idsInOrder();
    sortByDate(store, ids, Qt::AscendingOrder);
    // Ascending: the unreadable date goes first, then 2023-12-31; on 5 March 9:30 comes before
    // 10:00, and rows 0 and 4 keep append order; on 6 March the empty time comes before 09:00.
    QCOMPARE(column(store, ids, ColPort), (QStringList{"d", "g", "c", "a", "e", "f", "b"}));
    ids = store.idsInOrder();
    // Descending reverses the keys but not ties: "a" still comes before "e".
    sortByDate(store, ids, Qt::DescendingOrder);
    // Equal rows keep their order in both directions.
    QCOMPARE(column(store, ids, ColPort), (QStringList{"b", "f", "a", "e", "c", "g", "d"}));
}

void TestCallFilter::sortIsAStableSortOfTheValues_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("distinct"); // values the rows draw from
    // 20000 rows drawn from 365 days repeat each day about 55 times, and the random time of day
    // breaks most of those ties.
    QTest::newRow("Dátum and Idő, a year of days") << int(ColDate) << 365;
    QTest::newRow("Dátum and Idő, one day") << int(ColDate) << 1;
    QTest::newRow("Port, few values") << int(ColPort) << 9;
    QTest::newRow("Telefonszám, many values") << int(ColNumber) << 30000;
    QTest::newRow("Idő, many values") << int(ColTime) << 86400;
}

// Many rows with many equal values: the order is the one a stable sort by the column's
// own comparison gives, in both directions.
void TestCallFilter::sortIsAStableSortOfTheValues() {
    QFETCH(int, col);
    QFETCH(int, distinct);
    // Writes seconds as zero-padded hh:mm:ss, for example 3725 as 01:02:05.
    auto clock = [](int secs) {
        return QStringLiteral("%1:%2:%3")
            .arg(secs / 3600, 2, 10, QLatin1Char('0'))
            .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(secs % 60, 2, 10, QLatin1Char('0'));
    };
    CallStore store;
    // A fixed seed makes every run build the same rows, so a failure can be repeated.
    QRandomGenerator rng(7);
    std::vector<qint64> keys; // per row, what the column orders by (Telefonszám: its text)
    for (int i = 0; i < 20000; ++i) {
        const int v = int(rng.bounded(distinct));
        const int secs = int(rng.bounded(86400));
        CallRow r;
        r[ColDate] = formatCallDate(QDate(2024, 1, 1).addDays(v));
        r[ColTime] = clock(col == ColTime ? v : secs);
        r[ColPort] = QString::number(v);
        r[ColNumber] = QStringLiteral("06%1").arg(v);
        r[ColFile] = QString::number(i);
        store.append(r);
        // For the date column the key is day*86400 + seconds, so date and time sort as one number;
        // every other column uses the drawn value itself.
        keys.push_back(col == ColDate ? qint64(v) * 86400 + secs : v);
    }
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        std::vector<CallStore::RowId> ids = store.idsInOrder();
        if (col == ColDate)
            sortByDate(store, ids, order);
        else
            sortByColumn(store, ids, col, order);
        std::vector<CallStore::RowId> expected = store.idsInOrder();
        auto less = [&](CallStore::RowId a, CallStore::RowId b) {
            // Telefonszám compares as text, so "0610" comes before "069" although 10 > 9.
            if (col == ColNumber) return store.text(a, col) < store.text(b, col);
            return keys[a] < keys[b];
        };
        // The expected order is `std::stable_sort` with the comparison flipped for descending, so
        // equal keys keep append order in both directions.
        std::stable_sort(expected.begin(), expected.end(), [&](CallStore::RowId a, CallStore::RowId b) {
            return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
        });
        QVERIFY(ids == expected);
    }
}

void TestCallFilter::headerSort_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");
    // Port compares numerically after trimming blanks: -1 < 2 < 9 < 10. A value that is not a
    // number, "x", sorts after every number ascending and before them descending.
    QTest::newRow("Port numeric") << int(ColPort) << QStringList{"10", "9", "x", " 2", "9", "-1"}
                                  << QStringList{"-1", " 2", "9", "9", "10", "x"}
                                  << QStringList{"x", "10", "9", "9", " 2", "-1"};
    // Numbers first, then the empty cell, then other text in text order; descending reverses the
    // whole sequence.
    QTest::newRow("Kezelö numeric") << int(ColOperator) << QStringList{"14", "", "11", "b", "a"}
                                    << QStringList{"11", "14", "", "a", "b"}
                                    << QStringList{"b", "a", "", "14", "11"};
    // An unreadable time sorts as the earliest, and times without seconds order by their value, so
    // 9:30 comes before 10:00.
    QTest::newRow("Idő by time") << int(ColTime) << QStringList{"10:00", "9:30", "??", "23:59:59"}
                                 << QStringList{"??", "9:30", "10:00", "23:59:59"}
                                 << QStringList{"23:59:59", "10:00", "9:30", "??"};
    // Pure text order: "06" is a prefix of "0630" and so comes first, and "1" comes after anything
    // starting with "0".
    QTest::newRow("Telefonszám by text")
        << int(ColNumber) << QStringList{"0630", "06", "1", "0630"} << QStringList{"06", "0630", "0630", "1"}
        << QStringList{"1", "0630", "0630", "06"};
}

void TestCallFilter::headerSort() {
    QFETCH(int, col);
    QFETCH(QStringList, values);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);
    CallStore store;
    for (int i = 0; i < values.size(); ++i) {
        CallRow r;
        r[col] = values[i];
        r[ColFile] = QString::number(i); // tells equal values apart
        store.append(r);
    }
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        std::vector<CallStore::RowId> ids = store.idsInOrder();
        sortByColumn(store, ids, col, order);
        QCOMPARE(column(store, ids, col), order == Qt::AscendingOrder ? ascending : descending);
        // Stable: equal values keep their original order whatever the direction.
        const QStringList files = column(store, ids, ColFile);
        const QStringList cells = column(store, ids, col);
        // Cells with equal text must appear in increasing file index, in either direction.
        for (int i = 1; i < files.size(); ++i)
            if (cells[i] == cells[i - 1]) QVERIFY(files[i - 1].toInt() < files[i].toInt());
    }
}

QTEST_GUILESS_MAIN(TestCallFilter)
#include "tst_callfilter.moc"

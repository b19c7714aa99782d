/*
 * Checks the call statistics counted over a filtered list of rows: a store built from short
 * pipe-separated texts is filtered by direction and line, counted with computeCallStats, and
 * flattened by summary into one text line per case so the expected counts can be written by hand.
 * It also checks the text tables made from those counts and the per-day count of lost calls. The
 * clock is fixed to noon on 2024-03-10 for each data row and cleared after every test function, so
 * the filter sees the same today in every run.
 */
#include "calls/CallFilter.h"
#include "calls/CallStats.h"
#include "platform/Clock.h"

#include <QTest>

using namespace drevan::calls;
using drevan::Clock;

namespace {

// "date|time|port|direction"
CallStore storeOf(const QStringList& rows) {
    CallStore store;
    for (const QString& text : rows) {
        const QStringList f = text.split(QLatin1Char('|'));
        CallRow r;
        // f.value gives an empty string for a field past the end, so a short text leaves the
        // remaining columns empty instead of failing.
        r[ColDate] = f.value(0);
        r[ColTime] = f.value(1);
        r[ColPort] = f.value(2);
        r[ColDirection] = f.value(3);
        store.append(r);
    }
    return store;
}

QString counts(const CallCounts& c) {
    // Written as total/incoming/outgoing, for example 3/2/1.
    return QStringLiteral("%1/%2/%3").arg(c.total).arg(c.incoming).arg(c.outgoing);
}

// Every count that is not zero, in one line that a reader checks by hand.
QString summary(const CallStats& s) {
    QStringList days, lines, hours, week;
    // Days are walked from the last key back to the first, so the newest date comes first in the
    // line.
    for (auto it = s.days.rbegin(); it != s.days.rend(); ++it)
        days << it->first.toString(Qt::ISODate) + QLatin1Char(':') + counts(it->second);
    if (s.unknownDay.total) days << QStringLiteral("?:") + counts(s.unknownDay);
    for (int l = 1; l <= 8; ++l)
        if (s.lines[size_t(l)].total)
            lines << QString::number(l) + QLatin1Char(':') + counts(s.lines[size_t(l)]);
    if (s.lines[0].total) lines << QStringLiteral("?:") + counts(s.lines[0]);
    // Slot 24 holds calls whose hour could not be read and is printed as '?' after hours 00 to 23.
    for (int h = 0; h <= 24; ++h)
        if (s.hours[size_t(h)].total)
            hours << (h == 24 ? QStringLiteral("?") : QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'))) +
                         QLatin1Char(':') + counts(s.hours[size_t(h)]);
    // The week table holds only a plain count per weekday and hour, without the direction split;
    // by the dates noted in the data, weekday 6 is Sunday and 0 is Monday.
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            if (const int n = s.weekHours[size_t(d)][size_t(h)])
                week << QStringLiteral("%1/%2:%3").arg(d).arg(h, 2, 10, QLatin1Char('0')).arg(n);
    return QStringLiteral("all=%1 days=%2 lines=%3 hours=%4 week=%5")
        .arg(counts(s.all), days.join(QLatin1Char(',')), lines.join(QLatin1Char(',')),
             hours.join(QLatin1Char(',')), week.join(QLatin1Char(',')));
}

} // namespace

class TestCallStats : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void cleanup() { Clock::clearFixed(); }
    void counts_data();
    void counts();
    void tables();
};

void TestCallStats::counts_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("directionItem"); // 0 Mind, 1 Bejövö, 2 Kimenö
    QTest::addColumn<int>("lineItem");      // 0 Mind, 1..8
    QTest::addColumn<QString>("expected");

    // 2024-03-10 is a Sunday (6), 2024-03-09 a Saturday (5), 2024-03-01 a Friday (4).
    const QStringList plain{"2024. 03. 10.|09:15|1|Bejövö", "2024. 03. 10.|09:45:10|2|Kimenö",
                            "2024. 03. 09.|23:59|1|Bejövö"};
    // 09:15 and 09:45:10 both land in hour 09, so a time with seconds reads as well as one
    // without.
    QTest::newRow("readable rows")
        << plain << 0 << 0
        << "all=3/2/1 days=2024-03-10:2/1/1,2024-03-09:1/1/0 lines=1:2/2/0,2:1/0/1 hours=09:2/1/1,23:1/1/0 "
           "week=5/23:1,6/09:2";
    QTest::newRow("empty list") << QStringList() << 0 << 0 << "all=0/0/0 days= lines= hours= week=";
    // Only '2024. 3. 1.' with '7:05' has both a readable date and a readable hour, so the week has
    // that single entry, and unpadded numbers are accepted; 30 February, an empty date, 'tegnap',
    // 25:00, 12:60 and 'x' are not. The 1 March row with time 'x' counts under its day but under
    // hour '?'.
    QTest::newRow("unreadable dates and times")
        << QStringList{"2024. 02. 30.|10:00|3|Bejövö", "|25:00|3|Kimenö", "2024. 3. 1.|7:05|3|Bejövö",
                       "2024. 03. 01.|x|4|Kimenö", "tegnap|12:60|4|Bejövö"}
        << 0 << 0
        << "all=5/3/2 days=2024-03-01:2/1/1,?:3/2/1 lines=3:3/2/1,4:2/1/1 hours=07:1/1/0,10:1/1/0,?:3/1/2 "
           "week=4/07:1";
    // Ports 0, 9, empty and 'x' all count under '?', two incoming and two outgoing; only 8 is one
    // of the listed lines.
    QTest::newRow("Port outside 1-8")
        << QStringList{"2024. 03. 10.|09:00|0|Bejövö", "2024. 03. 10.|09:00|9|Bejövö",
                       "2024. 03. 10.|09:00||Kimenö", "2024. 03. 10.|09:00|x|Kimenö",
                       "2024. 03. 10.|09:00|8|Kimenö"}
        << 0 << 0 << "all=5/2/3 days=2024-03-10:5/2/3 lines=8:1/0/1,?:4/2/2 hours=09:5/2/3 week=6/09:5";
    // The second direction uses a different accented letter from the one the counts recognise, so
    // like the empty one it adds to the totals but to neither incoming nor outgoing.
    QTest::newRow("direction not read counts only in the total")
        << QStringList{"2024. 03. 10.|09:00|1|", "2024. 03. 10.|09:00|1|Bejövő",
                       "2024. 03. 10.|09:00|1|Kimenö"}
        << 0 << 0 << "all=3/0/1 days=2024-03-10:3/0/1 lines=1:3/0/1 hours=09:3/0/1 week=6/09:3";
    QTest::newRow("filter: incoming only")
        << plain << 1 << 0
        << "all=2/2/0 days=2024-03-10:1/1/0,2024-03-09:1/1/0 lines=1:2/2/0 hours=09:1/1/0,23:1/1/0 "
           "week=5/23:1,6/09:1";
    QTest::newRow("filter: line 2")
        << plain << 0 << 2 << "all=1/0/1 days=2024-03-10:1/0/1 lines=2:1/0/1 hours=09:1/0/1 week=6/09:1";
    QTest::newRow("filter: outgoing on line 1") << plain << 2 << 1 << "all=0/0/0 days= lines= hours= week=";
}

void TestCallStats::counts() {
    QFETCH(QStringList, rows);
    QFETCH(int, directionItem);
    QFETCH(int, lineItem);
    QFETCH(QString, expected);
    Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    const CallStore store = storeOf(rows);
    CallFilter filter;
    filter.filterSelect(FilterMenu::Direction, directionItem);
    filter.filterSelect(FilterMenu::Lines, lineItem);
    // filterRows returns the ids of the rows that pass, and only those are counted; the store
    // itself is passed whole.
    const std::vector<CallStore::RowId> listed = filterRows(store, filter, Qt::DescendingOrder);
    QCOMPARE(summary(computeCallStats(store, listed)), expected);
}

void TestCallStats::tables() {
    const CallStore store = storeOf({"2024. 03. 09.|23:59|1|Bejövö", "2024. 03. 10.|09:15|9|Kimenö",
                                     "rossz|9:00|2|", "2024. 03. 10.|09:45|1|Bejövö"});
    // No filter here: every row is counted, in the store's own order.
    std::vector<CallStore::RowId> all = store.idsInOrder();
    QString expected = QStringLiteral("Nap\tÖsszes\tBejövö\tKimenö\n"
                                      "2024. 03. 10.\t2\t1\t1\n"
                                      "2024. 03. 09.\t1\t1\t0\n"
                                      "?\t1\t0\t0\n"
                                      "\n"
                                      "Vonal\tÖsszes\tBejövö\tKimenö\n"
                                      "1\t2\t2\t0\n"
                                      "2\t1\t0\t0\n");
    for (int line = 3; line <= 8; ++line)
        expected += QStringLiteral("%1\t0\t0\t0\n").arg(line);
    expected += QStringLiteral("?\t1\t0\t1\n\nÓra\tÖsszes\tBejövö\tKimenö\n");
    for (int hour = 0; hour < 24; ++hour) {
        const QString h = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        // Hour 09 counts 09:15, 9:00 and 09:45, but the 9:00 row has no direction, hence 3/1/1;
        // every time here reads, and the expected hour table ends at 23 with no '?' row.
        expected += h + (hour == 9    ? QStringLiteral("\t3\t1\t1\n")
                         : hour == 23 ? QStringLiteral("\t1\t1\t0\n")
                                      : QStringLiteral("\t0\t0\t0\n"));
    }
    QCOMPARE(callStatsTables(computeCallStats(store, all)), expected);
    // The lost calls per day: unreadable dates are counted apart.
    int unreadable = -1;
    // '2024. 03. 10.' and '2024.3.10' both count for 10 March, while 'x' and month 13 go only to
    // the unreadable counter; it starts at -1 so the check shows that it was written.
    const auto lost = countLostPerDay({"2024. 03. 10.", "2024.3.10", "x", "2024. 13. 01."}, &unreadable);
    QCOMPARE(lost.size(), size_t(1));
    QCOMPARE(lost.at(QDate(2024, 3, 10)), 2);
    QCOMPARE(unreadable, 2);
}

QTEST_GUILESS_MAIN(TestCallStats)
#include "tst_callstats.moc"

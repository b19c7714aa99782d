/*
 * Checks `CallList` and its model from end to end: string interning in `StringPool`, the table's
 * shape, building from start and end lines with audio files, filter choices and counters, newcall
 * rows, access limits, selection tracking and searches. `init` pins the clock to noon on
 * 2024-03-10 before each slot, and `threeDays` builds input around that day. `FakeProgress` logs
 * what the progress window is told, and a `StepGate` hook lets a test call into the list while a
 * build or filtering step is paused. Queued work must come out in the order it was made.
 */
#include "calls/CallAccess.h"
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "calls/CallStore.h"
#include "platform/Clock.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace drevan::calls;
using drevan::Clock;
using drevan::StepGate;
using drevan::StepKind;

namespace {

constexpr quint32 kAll = 0xFFFFFFFFu;

// A start line carries the time, the number after "T: " and the formatted date; an end line
// carries caller, called and a name.
QString startLine(const QString& number, QDate date, const QString& time = QStringLiteral("10:00:00")) {
    return QStringLiteral("S,0,0,%1,T: %2,x,%3").arg(time, number, formatCallDate(date));
}
QString endLine(const QString& caller, const QString& called, const QString& name) {
    return QStringLiteral("E,%1,%2,x,%3").arg(caller, called, name);
}

// Three days of calls around a pinned today: two per day, one of them without recording.
HandOver threeDays(QDate today) {
    // Each day adds two starts and two ends but only one audio file, giving six calls and three
    // recordings; numbers read "06" + days back + a/b, for example "060a" for today's morning
    // call.
    HandOver h;
    for (int back = 0; back < 3; ++back) {
        const QDate d = today.addDays(-back);
        h.starts << startLine(QStringLiteral("06%1a").arg(back), d, QStringLiteral("08:00"))
                 << startLine(QStringLiteral("06%1b").arg(back), d, QStringLiteral("17:00"));
        h.ends << endLine("1", "11", QStringLiteral("r%1a").arg(back))
               << endLine("12", "2", QStringLiteral("missing"));
        h.audioFiles << QStringLiteral("C:\\Rec\\Voicelogs\\R%1A.wav").arg(back);
    }
    return h;
}

// Reads the number column of the visible rows from top to bottom.
QStringList numbers(const CallListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, ColNumber);
    return out;
}

// Logs "open" when constructed and "close" when destroyed, with each `setLine` as "line:text" in
// between, so the log shows how long the window lived.
class FakeProgress : public BuildProgress {
  public:
    explicit FakeProgress(QStringList* log) : m_log(log) { m_log->append(QStringLiteral("open")); }
    ~FakeProgress() override { m_log->append(QStringLiteral("close")); }
    void setLine(int line, const QString& text) override {
        m_log->append(QString::number(line) + ':' + text);
    }
    void setRange(int) override {}
    void setValue(int) override {}

  private:
    QStringList* m_log;
};

} // namespace

class TestCallList : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Runs before each test slot, so `Clock::today()` is 2024-03-10 throughout.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    void cleanup() { Clock::clearFixed(); }
    void poolKeepsEveryText();
    void poolTellsTextsApart_data();
    void poolTellsTextsApart();
    void modelShape();
    void buildFiltersAndCounts();
    void filterChoices();
    void newListKeepsFilter();
    void dateChangeAtMidnight();
    void withoutCallListRight();
    void emptyReplyKeepsList();
    void malformedReported();
    void newCalls();
    void newCallDuringBuildWaits();
    void choiceDuringFilteringApplied();
    void headerSortDuringFilteringWaits();
    void selectionFollowsCall();
    void narrowerAccessDropsRows();
    void headerSortAndFilterOrder();
    void namesReachHiddenRows();
    void findByIdentifier_data();
    void findByIdentifier();
    void findInColumn_data();
    void findInColumn();
};

void TestCallList::poolKeepsEveryText() {
    // Enough texts to grow the pool's table many times; neighbours differ in one character
    // or only in case, and every text comes back after others, and right after itself.
    StringPool pool;
    std::vector<QString> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back(
            QStringLiteral("%1:%2").arg(i % 7 ? QStringLiteral("a") : QStringLiteral("A")).arg(i));
    std::vector<quint32> ids;
    for (const QString& t : texts) {
        // Interning the same text again at once must return the same id.
        ids.push_back(pool.intern(t));
        QCOMPARE(pool.intern(t), ids.back());
    }
    // One more than the texts, because id 0 stands for the empty text, as the null-view check
    // below confirms.
    QCOMPARE(pool.size(), quint32(texts.size() + 1));
    // Walks backwards so each lookup comes after many other texts.
    for (size_t i = texts.size(); i-- > 0;) {
        QCOMPARE(pool.intern(texts[i]), ids[i]);
        QCOMPARE(pool.at(ids[i]), texts[i]);
    }
    QCOMPARE(pool.intern(QStringView()), quint32(0));
    // "A" is used only when i is a multiple of 7, so "A:1" is new and gets the next id, 5001.
    QCOMPARE(pool.intern(QStringLiteral("a:1").toUpper()), quint32(texts.size() + 1)); // "A:1" is new
    pool.clear();
    QCOMPARE(pool.size(), quint32(1));
    // After `clear` only the empty entry remains, so the first text interned takes id 1 again.
    QCOMPARE(pool.intern(texts[3]), quint32(1));
}

void TestCallList::poolTellsTextsApart_data() {
    // Pairs of distinct texts that a pool keeping short texts in a compact form could mix
    // up: the same first eight units, a unit outside ASCII against the ASCII one it would
    // become if cut to seven bits, an embedded zero unit, trailing blanks, letter case.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("times") << QStringLiteral("07:02:47") << QStringLiteral("07:02:48");
    QTest::newRow("eight and nine units") << QStringLiteral("12345678") << QStringLiteral("123456789");
    QTest::newRow("nine units, last differs") << QStringLiteral("123456789") << QStringLiteral("123456780");
    QTest::newRow("long, last differs") << QStringLiteral("0662013354") << QStringLiteral("0662013355");
    QTest::newRow("trailing blank") << QStringLiteral("abc") << QStringLiteral("abc ");
    QTest::newRow("embedded zero") << QStringLiteral("abc") << QString::fromUtf16(u"abc\0", 4);
    QTest::newRow("zero inside") << QString::fromUtf16(u"a\0b", 3) << QStringLiteral("ab");
    QTest::newRow("letter case") << QStringLiteral("port1") << QStringLiteral("Port1");
    QTest::newRow("accented against 7 bits") << QStringLiteral("\u00E9") << QStringLiteral("i");
    QTest::newRow("accented words") << QStringLiteral("Bejövö") << QStringLiteral("Bejovo");
    QTest::newRow("wide unit against its low byte") << QStringLiteral("\u0131") << QStringLiteral("1");
}

void TestCallList::poolTellsTextsApart() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    StringPool pool;
    // Interned first, so the pair's texts are never the last one interned when they are first
    // added.
    const quint32 other = pool.intern(QStringLiteral("x")); // the last text is neither
    const quint32 idA = pool.intern(a);
    const quint32 idB = pool.intern(b);
    QVERIFY(idA != idB);
    QVERIFY(idA != other && idB != other);
    // Each again, right after the other and right after itself.
    QCOMPARE(pool.intern(a), idA);
    QCOMPARE(pool.intern(a), idA);
    QCOMPARE(pool.intern(b), idB);
    QCOMPARE(pool.intern(QStringLiteral("x")), other);
    QCOMPARE(pool.intern(b), idB);
    QCOMPARE(pool.at(idA), a);
    QCOMPARE(pool.at(idB), b);
    // Four entries: the empty text, "x", a and b.
    QCOMPARE(pool.size(), quint32(4));
}

void TestCallList::modelShape() {
    CallList list;
    // The tester checks model consistency on every change and fails the test through QtTest.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const CallListModel* m = list.model();
    QCOMPARE(m->columnCount(), 10);
    const QStringList headers{"",    "Dátum",  "Idő",   "Telefonszám", "Név",
                              "Cím", "Kezelö", "Irány", "Port",        "Fájlnév"};
    const QList<int> widths{30, 90, 65, 100, 140, 218, 81, 90, 81, 71};
    for (int c = 0; c < 10; ++c) {
        QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(CallListModel::columnWidth(c), widths[c]);
        QCOMPARE(CallListModel::columnHiddenAtStart(c), c == ColFile);
    }
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 0"));
    QCOMPARE(list.deletedText(), QStringLiteral("Törölt felvételek: 0"));

    // `threeDays` gives six calls, and every row is read-only.
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    QCOMPARE(m->rowCount(), 6);
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool missing = m->text(r, ColFile).isEmpty();
        // The no-recording role is true exactly for rows whose file column is empty.
        QCOMPARE(m->data(m->index(r, ColNumber), CallListModel::NoRecordingRole).toBool(), missing);
        QVERIFY(!(m->flags(m->index(r, 1)) & Qt::ItemIsEditable));
    }
    list.model()->sort(ColPort, Qt::AscendingOrder);
    // A newcall row is accepted even after a header sort, bringing the count to seven.
    QVERIFY(list.addNewCall(CallRow{}, kAll));
    QCOMPARE(m->rowCount(), 7);
    QSignalSpy counters(&list, &CallList::countersChanged);
    list.clearList();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(list.allRowCount(), 0);
    QCOMPARE(list.listedCount(), 0);
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 0"));
    // `clearList` empties the model and both counters and announces it with a single
    // `countersChanged`.
    QCOMPARE(counters.count(), 1);
}

void TestCallList::buildFiltersAndCounts() {
    CallList list;
    QStringList log;
    int breaths = 0;
    CallList::Services s;
    // The factory hands the build a `FakeProgress`, and `breathe` counts how often the build
    // yields.
    s.progressWindow = [&] { return std::make_unique<FakeProgress>(&log); };
    s.breathe = [&] { ++breaths; };
    list.setServices(s);
    QSignalSpy counters(&list, &CallList::countersChanged);

    const BuildResult r = list.buildCallList(threeDays(Clock::today()), kAll, false);
    QCOMPARE(r.outcome, BuildResult::Built);
    QCOMPARE(list.deletedText(), QStringLiteral("Törölt felvételek: 3"));
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 6"));
    QVERIFY(counters.count() >= 1);
    QVERIFY(breaths >= 3);
    // The window opens once, gets four lines and is destroyed before `buildCallList` returns.
    QCOMPARE(log, (QStringList{"open", "0:Összes: 6", "1:Fájlok: 3", "2:Listázva: 5", "3:Szűrés, rendezés...",
                               "close"}));
    // Newest first, the time of day breaking ties.
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "060a", "061b", "061a", "062b", "062a"}));
    // Row 1 is today's morning call, which carries the first audio file.
    QCOMPARE(list.model()->text(1, ColFile), QStringLiteral("C:\\Rec\\Voicelogs\\R0A.wav"));
}

void TestCallList::filterChoices() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    QSignalSpy progress(&list, &CallList::filterProgress);

    list.filterSelect(FilterMenu::Days, 1);
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "060a"}));
    const int applied = progress.count();
    list.filterSelect(FilterMenu::Days, 1); // the same choice: not applied again
    // A repeated choice is not applied, so no further `filterProgress` is emitted.
    QCOMPARE(progress.count(), applied);

    // The picked range covers 8 and 9 March, the two older days, and the days button falls back to
    // "Mind".
    list.filterSelectRange(QDate(2024, 3, 8), QDate(2024, 3, 9));
    QCOMPARE(numbers(list.model()), (QStringList{"061b", "061a", "062b", "062a"}));
    QCOMPARE(list.filter().caption(FilterButton::Days), QStringLiteral("Mind"));
    // "Mai nap" again replaces the range.
    list.filterSelect(FilterMenu::Days, 1);
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "060a"}));

    // Item 0 removes the day condition before the direction choice, so all three outgoing calls
    // list.
    list.filterSelect(FilterMenu::Days, 0);
    list.filterSelect(FilterMenu::Direction, 2);
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "061b", "062b"}));
    list.filterSelect(FilterMenu::Lines, 1); // outgoing calls run on line 2
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 0"));
    // Dropping the line condition brings back the three outgoing calls.
    list.resetLineFilter();
    QCOMPARE(list.listedCount(), 3);
}

void TestCallList::newListKeepsFilter() {
    CallList list;
    // A choice made before any list exists is kept and applied to the first build: item 2 gives
    // yesterday, 9 March.
    list.filterSelect(FilterMenu::Days, 2);
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    QCOMPARE(numbers(list.model()), (QStringList{"061b", "061a"}));
}

void TestCallList::dateChangeAtMidnight() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    QSignalSpy progress(&list, &CallList::filterProgress);
    // With "Mind" nothing depends on the date, so no filtering runs.
    list.dateChanged(); // "Mind": nothing recomputed
    QCOMPARE(progress.count(), 0);
    list.filterSelect(FilterMenu::Days, 1);
    QCOMPARE(list.listedCount(), 2);
    Clock::setFixed(QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1)));
    // One second past midnight, "Mai nap" becomes 11 March, which has no calls, and the picker
    // follows.
    list.dateChanged();
    QCOMPARE(list.listedCount(), 0);
    QCOMPARE(list.filter().dateFrom(), QDate(2024, 3, 11));
}

void TestCallList::withoutCallListRight() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    QCOMPARE(list.deletedCount(), 3);
    HandOver next = threeDays(Clock::today());
    // Without the call-list right the build reports NotAllowed and empties the list, and the
    // handover is still consumed.
    const BuildResult r = list.buildCallList(std::move(next), kAll & ~kCallListBit, false);
    QCOMPARE(r.outcome, BuildResult::NotAllowed);
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 0"));
    QCOMPARE(list.deletedText(), QStringLiteral("Törölt felvételek: 3")); // left as it was
    QVERIFY(next.isEmpty());
    // The next list with the right shows only its own records.
    HandOver one{{startLine("0699", Clock::today())}, {endLine("1", "11", "x")}, {}};
    list.buildCallList(std::move(one), kAll, false);
    QCOMPARE(numbers(list.model()), QStringList{"0699"});
}

void TestCallList::emptyReplyKeepsList() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    list.filterSelect(FilterMenu::Days, 1);
    HandOver empty;
    // An empty reply reports NoRecords and leaves the list, its filter and its counters as they
    // were.
    const BuildResult r = list.buildCallList(std::move(empty), kAll, false);
    QCOMPARE(r.outcome, BuildResult::NoRecords);
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "060a"}));
    QCOMPARE(list.listedCount(), 2);
    QCOMPARE(list.deletedCount(), 3);
}

void TestCallList::malformedReported() {
    CallList list;
    QSignalSpy malformed(&list, &CallList::malformedRecords);
    // One start and one end line in the second pair are malformed; one `malformedRecords` signal
    // carries 1 while the model still shows two rows.
    HandOver h{{startLine("0611", Clock::today()), "S,1"}, {endLine("1", "11", "a"), "E,zz,3,x,b"}, {}};
    list.buildCallList(std::move(h), kAll, false);
    QCOMPARE(list.model()->rowCount(), 2);
    QCOMPARE(malformed.count(), 1);
    QCOMPARE(malformed.first().first().toInt(), 1);
    QVERIFY(CallList::malformedText(1).contains(QLatin1Char('1')));
}

void TestCallList::newCalls() {
    CallList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    // Item 2 is yesterday, 9 March.
    list.filterSelect(FilterMenu::Days, 2); // yesterday
    CallRow row;
    row[ColDate] = formatCallDate(Clock::today());
    row[ColNumber] = QStringLiteral("new");
    row[ColPort] = QStringLiteral("3");
    QVERIFY(list.addNewCall(row, kAll));
    // On top, untested by the filters, not counted until the next filtering.
    QCOMPARE(list.model()->text(0, ColNumber), QStringLiteral("new"));
    QCOMPARE(list.listedCount(), 2);
    // A newcall row is tested only by the next filtering, where today's date fails the yesterday
    // filter and the row drops out.
    list.filterActivate();
    QCOMPARE(list.listedCount(), 2);
    QVERIFY(!numbers(list.model()).contains("new"));
    // Refused without the right or the line.
    QVERIFY(!list.addNewCall(row, kAll & ~kCallListBit));
    QVERIFY(!list.addNewCall(row, kCallListBit | 0x01u));
}

void TestCallList::newCallDuringBuildWaits() {
    CallList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    CallRow row;
    row[ColNumber] = QStringLiteral("during");
    row[ColPort] = QStringLiteral("1");
    StepGate gate;
    bool sent = false;
    // Called when a step pauses; only the first pause acts, and it must fall inside the list
    // build.
    gate.pauseHook = [&](StepKind kind, int) {
        if (sent) return;
        sent = true;
        QCOMPARE(kind, StepKind::ListBuild);
        QVERIFY(gate.isBusy());
        // Accepted while busy but queued: the model stays empty until the build ends.
        QVERIFY(list.addNewCall(row, kAll));
        // A choice made meanwhile waits too, behind the row.
        list.filterSelect(FilterMenu::Direction, 2);
        QCOMPARE(list.model()->rowCount(), 0);
    };
    CallList::Services s;
    s.gate = &gate;
    list.setServices(s);
    // After `run` returns, the gate has drained its queue and is idle.
    gate.run([&] { list.buildCallList(threeDays(Clock::today()), kAll, false); });
    QVERIFY(sent);
    QVERIFY(!gate.isBusy());
    QVERIFY(!gate.hasWaitingWork());
    // The row came first, then the filtering, which leaves out the incoming calls and the
    // untested newcall row's direction ("" is no "Kimenö").
    QCOMPARE(numbers(list.model()), (QStringList{"060b", "061b", "062b"}));
}

void TestCallList::choiceDuringFilteringApplied() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    StepGate gate;
    bool chosen = false;
    // During the first filtering pause "Mai nap" is chosen, so the final list meets both
    // conditions: today and outgoing, leaving only 060b.
    gate.pauseHook = [&](StepKind kind, int) {
        if (chosen) return;
        chosen = true;
        QCOMPARE(kind, StepKind::Filtering);
        list.filterSelect(FilterMenu::Days, 1); // the user picks "Mai nap" meanwhile
    };
    CallList::Services s;
    s.gate = &gate;
    list.setServices(s);
    list.filterSelect(FilterMenu::Direction, 2);
    QVERIFY(chosen);
    QCOMPARE(numbers(list.model()), QStringList{"060b"});
    QCOMPARE(list.listedCount(), 1);
}

void TestCallList::headerSortDuringFilteringWaits() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    StepGate gate;
    bool clicked = false;
    gate.pauseHook = [&](StepKind kind, int) {
        // `std::exchange` sets the flag and returns its old value, so the click is made only once.
        if (std::exchange(clicked, true)) return;
        QCOMPARE(kind, StepKind::Filtering);
        list.model()->sort(ColNumber, Qt::DescendingOrder); // a header click meanwhile
    };
    CallList::Services s;
    s.gate = &gate;
    list.setServices(s);
    list.filterSelect(FilterMenu::Direction, 2);
    QVERIFY(clicked);
    // The filtering sorted by date; the click came after it and was not lost.
    QCOMPARE(numbers(list.model()), (QStringList{"062b", "061b", "060b"}));
    QCOMPARE(list.model()->sortColumn(), int(ColNumber));
}

void TestCallList::narrowerAccessDropsRows() {
    CallList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    for (const char* port : {"2", "1"}) { // newcall rows on both lines, the line-1 one on top
        CallRow row;
        row[ColNumber] = QStringLiteral("new%1").arg(QLatin1String(port));
        row[ColPort] = QLatin1String(port);
        QVERIFY(list.addNewCall(row, kAll));
    }
    QItemSelectionModel selection(list.model());
    // With the two newcall rows on top, visible row 5 is 061a.
    selection.setCurrentIndex(list.model()->index(5, ColNumber), QItemSelectionModel::SelectCurrent);
    QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("061a"));

    // Only line-1 rows stay, the newcall row included; `allRowCount` drops too, so the other rows
    // are removed rather than hidden.
    list.restrictToAccess(kCallListBit | 0x01u); // line 1 only
    QCOMPARE(numbers(list.model()), (QStringList{"new1", "060a", "061a", "062a"}));
    QCOMPARE(list.listedCount(), 4);
    QCOMPARE(list.allRowCount(), 4);
    QCOMPARE(list.numberAt(0), QStringLiteral("new1"));
    QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("061a")); // kept its call

    list.restrictToAccess(kCallListBit | 0x02u); // line 2 only: nothing is left
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(list.listedText(), QStringLiteral("Listázott rekordok: 0"));
    // With every row removed the current index is cleared.
    QVERIFY(!selection.currentIndex().isValid());

    list.buildCallList(threeDays(Clock::today()), kAll, false);
    list.restrictToAccess(0xFFu); // no call-list right
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(list.deletedCount(), 3); // left as it was
}

void TestCallList::selectionFollowsCall() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    CallListModel* m = list.model();
    // A persistent index follows its row through the sort: number ascending puts 061b at row 3.
    QPersistentModelIndex sel(m->index(2, ColNumber));
    QCOMPARE(sel.data().toString(), QStringLiteral("061b"));
    m->sort(ColNumber, Qt::AscendingOrder);
    QCOMPARE(sel.row(), 3);
    QCOMPARE(sel.data().toString(), QStringLiteral("061b"));
    list.filterSelect(FilterMenu::Days, 1);
    QVERIFY(!sel.isValid()); // filtered out
}

void TestCallList::headerSortAndFilterOrder() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    CallListModel* m = list.model();
    // Date ascending with time breaking ties lists the oldest call first.
    m->sort(ColDate, Qt::AscendingOrder);
    QCOMPARE(numbers(m), (QStringList{"062a", "062b", "061a", "061b", "060a", "060b"}));
    m->sort(ColPort, Qt::DescendingOrder);
    QCOMPARE(m->sortColumn(), int(ColPort));
    // The next filtering sorts by date again, in the direction last chosen.
    list.filterActivate();
    QCOMPARE(m->sortColumn(), int(ColDate));
    QCOMPARE(numbers(m), (QStringList{"060b", "060a", "061b", "061a", "062b", "062a"}));
}

void TestCallList::namesReachHiddenRows() {
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    list.filterSelect(FilterMenu::Days, 1);
    CallRow row;
    row[ColNumber] = QStringLiteral("top");
    row[ColPort] = QStringLiteral("1");
    list.addNewCall(row, kAll);
    // The list's own order: the newcall row first, then the built rows, filtered or not.
    QCOMPARE(list.allRowCount(), 7);
    QStringList all;
    for (int r = 0; r < list.allRowCount(); ++r)
        all << list.numberAt(r);
    // `allRowCount` and `numberAt` go by store order, newcall first and then input order, with a
    // before b each day, whatever the filter shows.
    QCOMPARE(all, (QStringList{"top", "060a", "060b", "061a", "061b", "062a", "062b"}));
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    list.setNameAddress(6, QStringLiteral("Rejtett"), QStringLiteral("Pécs")); // hidden by the filter
    list.setNameAddress(0, QStringLiteral("Új"), QString());
    // Both name changes come out in a single `dataChanged`.
    list.namesChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.model()->text(0, ColName), QStringLiteral("Új"));
    list.filterSelect(FilterMenu::Days, 0);
    // Finds the visible row holding store entry 6 once the filter is cleared.
    const int r = int(std::find(list.model()->visibleRows().begin(), list.model()->visibleRows().end(),
                                list.model()->store().idAtOrder(6)) -
                      list.model()->visibleRows().begin());
    QCOMPARE(list.model()->text(r, ColNumber), QStringLiteral("062b"));
    QCOMPARE(list.model()->text(r, ColAddress), QStringLiteral("Pécs"));
    // `numberAt` past the last row returns an empty string.
    QCOMPARE(list.numberAt(7), QString());
}

void TestCallList::findByIdentifier_data() {
    QTest::addColumn<int>("days"); // day filter item
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // of the row found; empty: not found
    QTest::newRow("part of the name") << 0 << "r1a"
                                      << "061a";
    // The match ignores letter case and may be anywhere in the file path.
    QTest::newRow("other letter case") << 0 << "c:\\REC"
                                       << "060a";
    // Every recording path holds "Voicelogs", so the first from the top wins: 060a.
    QTest::newRow("first from the top") << 0 << "Voicelogs"
                                        << "060a";
    QTest::newRow("filtered out") << 1 << "R1A"
                                  << "";
    // Rows without a recording have an empty file column, so their end-line name is never matched.
    QTest::newRow("no recording, no identifier") << 0 << "missing"
                                                 << "";
    QTest::newRow("empty") << 0 << ""
                           << "";
}

void TestCallList::findByIdentifier() {
    QFETCH(int, days);
    QFETCH(QString, text);
    QFETCH(QString, number);
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    list.filterSelect(FilterMenu::Days, days);
    const int row = list.model()->findFile(text);
    QCOMPARE(row < 0 ? QString() : list.model()->text(row, ColNumber), number);
}

void TestCallList::findInColumn_data() {
    // threeDays lists 060b, 060a, 061b, 061a, 062b, 062a (newest first).
    QTest::addColumn<int>("days"); // day filter item
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("number"); // of the row found; empty: not found
    // From -1 the search starts at the top row.
    QTest::newRow("from the top") << 0 << int(ColNumber) << "a" << -1 << true << "060a";
    QTest::newRow("the next after the current row") << 0 << int(ColNumber) << "a" << 1 << true << "061a";
    // Forward from the last row, 062a, the search wraps to the top.
    QTest::newRow("round at the end") << 0 << int(ColNumber) << "a" << 5 << true << "060a";
    // Backward from row 1, row 0 (060b) has no "a", so the search wraps to the last row, 062a.
    QTest::newRow("backwards, round at the top") << 0 << int(ColNumber) << "a" << 1 << false << "062a";
    // The only match is the starting row, returned after a full round; the match ignores letter
    // case.
    QTest::newRow("the current row only when nothing else")
        << 0 << int(ColNumber) << "062B" << 4 << true << "062b";
    // Case folding covers accented letters, and 060b is the first outgoing row.
    QTest::newRow("letter case, accented") << 0 << int(ColDirection) << "KIMENÖ" << -1 << true << "060b";
    QTest::newRow("hidden recording column") << 0 << int(ColFile) << "r1a" << -1 << true << "061a";
    QTest::newRow("not there") << 0 << int(ColNumber) << "x" << -1 << true << "";
    QTest::newRow("rows the filters hide") << 1 << int(ColNumber) << "061" << -1 << true << "";
    QTest::newRow("empty text") << 0 << int(ColNumber) << "" << -1 << true << "";
    // A column index outside the table gives -1.
    QTest::newRow("no such column") << 0 << int(ColumnCount) << "a" << -1 << true << "";
}

void TestCallList::findInColumn() {
    QFETCH(int, days);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(QString, number);
    CallList list;
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    list.filterSelect(FilterMenu::Days, days);
    const int row = list.model()->findInColumn(column, text, from, forward);
    QCOMPARE(row < 0 ? QString() : list.model()->text(row, ColNumber), number);
}

QTEST_GUILESS_MAIN(TestCallList)
#include "tst_calllist.moc"

// Events that arrive while a long step pauses. Whatever the event (a list reply, a new
// call, a lost call, a caller, the connection closing, a new access mask, a filter
// choice, the date changing) and wherever the step is (first, a middle or the last
// pause of a local search, a list build, a filtering or the phone book's update), the
// client must end exactly as if the event had come after the step: nothing thrown
// away, nothing changed under the step, no crash. Driven through the client's core with
// a recording fake window and demo data; the list replies are the simulator's.
#include "ClientFixture.h"
#include "FakeView.h"

#include "DemoData.h"
#include "SimListing.h"
#include "book/PhoneBook.h"
#include "calls/CallAccess.h"
#include "link/LineFramer.h"
#include "platform/Clock.h"
#include "platform/LongSteps.h"
#include "platform/NativePath.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using namespace drevan::testing;

namespace {

const QDate kToday(2026, 12, 12);

enum class Event { ListReply, NewCall, Lost, Caller, Closed, Access, FilterChoice, DateChange };
enum class Where { First, Middle, Last };

DataSet generateOnDay(const QString& dir, int calls, std::uint64_t seed) {
    return testing::generate(dir, calls, seed, kToday, dir + QStringLiteral("/master/lost.csv"));
}

QStringList dumpList(RecorderClient& client) {
    const calls::CallListModel* m = client.callList().model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < calls::ColumnCount; ++c)
            cells += m->text(r, c);
        rows += cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList dumpLost(RecorderClient& client) {
    QStringList rows;
    const book::LostCalls& lost = client.lostCalls();
    for (int r = 1; r < lost.rowCount(); ++r)
        rows += QStringList{lost.cell(1, r), lost.cell(2, r), lost.cell(3, r), lost.cell(4, r)}.join(
            QLatin1Char('|'));
    return rows;
}

// Everything the events can change, as the user would see it.
struct Outcome {
    QStringList list;
    int listed = 0;
    QStringList lost;
    QString caller;
    int listsBuilt = 0;
    int errors = 0;
    bool connected = false;
    QString title;
    QString daysCaption;
    bool operator==(const Outcome&) const = default;
};

QDebug operator<<(QDebug d, const Outcome& o) {
    return d << "rows" << o.list.size() << "listed" << o.listed << "lost" << o.lost.size() << "caller"
             << o.caller << "built" << o.listsBuilt << "errors" << o.errors << "connected" << o.connected;
}

char* toString(const Outcome& o) {
    QString s;
    QDebug(&s) << o;
    return qstrdup(s.toUtf8().constData());
}

// Lets every message posted so far run, and what they post in turn.
void settle(Harness& h) {
    for (int round = 0; round < 6; ++round)
        drainPosted();
    QTRY_VERIFY_WITH_TIMEOUT(!h.client.gate().isBusy() && !h.client.gate().hasWaitingWork(), kWait);
}

} // namespace

class TestLongSteps : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    DataSet m_a; // the list the client holds, and the one the steps work on
    DataSet m_b; // the list a list reply brings meanwhile
    QStringList m_replyA;
    QStringList m_replyB;

    // A client on-line with list A built, the days filter at "Elmúlt 30 nap".
    std::unique_ptr<Harness> clientWithList() {
        auto h = std::make_unique<Harness>();
        h->client.paths.stored = m_a.paths();
        h->client.paths.remote = m_a.paths();
        h->client.UserAccess = kAll;
        h->client.UserConnected = true;
        h->client.OffLineMode = false;
        h->client.CurrentUser = QStringLiteral("Teszt Elek");
        h->client.handOverReply(m_replyA);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(h->listsBuilt, 1, kWait); }();
        h->client.callList().filterSelect(calls::FilterMenu::Days, 4);
        settle(*h);
        return h;
    }

    static Outcome outcome(Harness& h) {
        Outcome o;
        o.list = dumpList(h.client);
        o.listed = h.client.callList().listedCount();
        o.lost = dumpLost(h.client);
        o.caller = h.client.CallerMsd;
        o.listsBuilt = h.listsBuilt;
        o.errors = int(h.view.errors.size());
        o.connected = h.client.UserConnected;
        o.title = h.view.title();
        o.daysCaption = h.client.callList().filter().caption(calls::FilterButton::Days);
        return o;
    }

    // Starts the long step; it has run to its end (its own posted work may still wait).
    void startStep(Harness& h, StepKind kind) {
        switch (kind) {
        case StepKind::LocalSearch:
            h.client.LocalSearch();
            break;
        case StepKind::ListBuild: {
            const int built = h.listsBuilt;
            h.client.handOverReply(m_replyA);
            QTRY_VERIFY_WITH_TIMEOUT(h.listsBuilt > built, kWait);
            break;
        }
        case StepKind::Filtering:
            h.client.callList().filterSelect(calls::FilterMenu::Direction, 2);
            break;
        case StepKind::BookPropagation: {
            // Every call of the first row's number gets a name in the book.
            book::PhoneBook& b = h.client.phoneBook();
            const book::GridHit hit = b.FindInGrid(h.client.callList().model()->text(0, calls::ColNumber));
            QVERIFY(hit.col >= 0);
            b.setCell(book::PhoneBook::NameColumn, hit.row, QStringLiteral("Minta Márta"));
            b.setTBookChanged(true);
            h.client.bookBackToCallList();
            break;
        }
        case StepKind::ReplyProcessing:
        case StepKind::Sorting:
            QFAIL("these steps never pause");
        }
    }

    static void fire(Harness& h, Event event) {
        const QString today = QStringLiteral("2026. 12. 12.");
        switch (event) {
        case Event::ListReply:
            break; // needs the second data set: see fireListReply
        case Event::NewCall:
            h.client.handOverReply(
                {QStringLiteral("newcall"),
                 QStringLiteral("in,2,12,%1,10:20:30,CLI06701112233,rec900001").arg(today)});
            break;
        case Event::Lost:
            h.client.handOverReply({QStringLiteral("lost"), today, QStringLiteral("10:30:00"),
                                    QStringLiteral("06209998877"), QStringLiteral("4")});
            break;
        case Event::Caller:
            h.client.handOverReply({QStringLiteral("caller"), QStringLiteral("900001"),
                                    QStringLiteral("06301234567"), QStringLiteral("3")});
            break;
        case Event::Closed:
            Q_EMIT h.client.connection().closed();
            break;
        case Event::Access:
            h.client.ApplyAccess(kLines1to4List);
            break;
        case Event::FilterChoice:
            h.client.callList().filterSelect(calls::FilterMenu::Lines, 2);
            break;
        case Event::DateChange:
            Clock::setFixed(QDateTime(kToday.addDays(25), QTime(0, 0, 1)));
            h.client.callList().dateChanged();
            break;
        }
    }
    void fireEvent(Harness& h, Event event) {
        if (event == Event::ListReply)
            h.client.handOverReply(m_replyB);
        else
            fire(h, event);
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        m_a = generateOnDay(m_dir.filePath(QStringLiteral("a")), 1500, 11);
        m_b = generateOnDay(m_dir.filePath(QStringLiteral("b")), 40, 12);
        m_replyA = m_a.listReplyLines();
        m_replyB = m_b.listReplyLines();
        // Every look at the clock finds the pause due: the steps pause at every point
        // where they may, and the test never waits for time to pass.
        Pacer::setClock([] {
            static qint64 t = 0;
            return t += Pacer::kIntervalMs;
        });
    }
    void cleanupTestCase() { Pacer::setClock({}); }
    void init() { Clock::setFixed(QDateTime(kToday, QTime(12, 0))); }

    // A list reply whose build message comes while a filtering runs is built after it.
    void listReplyDuringFilteringIsBuilt() {
        auto h = clientWithList();
        bool sent = false;
        h->view.onBreathe = [&] {
            if (std::exchange(sent, true)) return;
            h->client.handOverReply(m_replyB); // its build message runs in this pause
        };
        h->client.callList().filterSelect(calls::FilterMenu::Direction, 2);
        h->view.onBreathe = nullptr;
        QVERIFY(sent);
        settle(*h);
        QCOMPARE(h->listsBuilt, 2);
        QVERIFY(h->client.handOver.isEmpty());
        // What list B shows under the same filters.
        auto ref = std::make_unique<Harness>();
        ref->client.UserAccess = kAll;
        ref->client.paths.stored = m_a.paths();
        ref->client.callList().filterSelect(calls::FilterMenu::Days, 4);
        ref->client.callList().filterSelect(calls::FilterMenu::Direction, 2);
        ref->client.handOverReply(m_replyB);
        QTRY_COMPARE_WITH_TIMEOUT(ref->listsBuilt, 1, kWait);
        QVERIFY(ref->client.callList().listedCount() > 0);
        QCOMPARE(dumpList(h->client), dumpList(ref->client));
        QVERIFY(h->view.errors.isEmpty());
    }

    // The connection closing in the middle of a filtering empties the list after it; the
    // filtering never reads a store that has gone.
    void closedDuringFilteringWaits() {
        auto h = clientWithList();
        bool closed = false;
        int pauses = 0;
        h->view.onBreathe = [&] {
            // The filtering's second pause comes while it tests the rows.
            if (++pauses != 2 || std::exchange(closed, true)) return;
            Q_EMIT h->client.connection().closed();
        };
        h->client.callList().filterSelect(calls::FilterMenu::Direction, 1);
        h->view.onBreathe = nullptr;
        QVERIFY(closed);
        settle(*h);
        QCOMPARE(h->client.callList().model()->rowCount(), 0);
        QCOMPARE(h->client.callList().listedCount(), 0);
        QVERIFY(!h->client.UserConnected);
        QVERIFY(h->view.errors.isEmpty());
    }

    // Complete replies that wait behind a long step run before the closed steps.
    void closedEventRunsQueuedRepliesFirst() {
        auto h = clientWithList();
        const int lostBefore = h->client.lostCalls().rowCount();
        bool closed = false;
        h->view.onBreathe = [&] {
            if (std::exchange(closed, true)) return;
            fire(*h, Event::Lost);
            fire(*h, Event::Caller);
            Q_EMIT h->client.connection().closed();
        };
        const int built = h->listsBuilt;
        h->client.handOverReply(m_replyA); // a list build
        QTRY_VERIFY_WITH_TIMEOUT(h->listsBuilt > built, kWait);
        h->view.onBreathe = nullptr;
        QVERIFY(closed);
        settle(*h);
        QCOMPARE(h->client.lostCalls().rowCount(), lostBefore + 1);
        QCOMPARE(h->client.lostCalls().cell(3, 1), QStringLiteral("06209998877"));
        QCOMPARE(h->client.CallerMsd, QStringLiteral("06301234567"));
        QCOMPARE(h->client.callList().model()->rowCount(), 0); // then the list reset
        QVERIFY(!h->client.UserConnected);
        QVERIFY(h->view.errors.isEmpty());
    }

    // "Vissza" while a long step runs is carried out after it, also when the book's page
    // was shown again meanwhile; a new call meanwhile shifts no row under the update.
    void bookBackDuringLongStep_data() {
        QTest::addColumn<int>("step"); // StepKind
        QTest::addColumn<bool>("pageShownAgain");
        QTest::addColumn<bool>("newCall");
        QTest::newRow("during a build") << int(StepKind::ListBuild) << false << false;
        QTest::newRow("during a build, page shown again") << int(StepKind::ListBuild) << true << false;
        QTest::newRow("during a filtering, page shown again") << int(StepKind::Filtering) << true << false;
        QTest::newRow("a new call during the update") << int(StepKind::BookPropagation) << false << true;
    }
    void bookBackDuringLongStep() {
        QFETCH(int, step);
        QFETCH(bool, pageShownAgain);
        QFETCH(bool, newCall);
        auto h = clientWithList();
        // The number of the list's first row, and how many calls have it.
        const QString number = h->client.callList().model()->text(0, calls::ColNumber);
        book::PhoneBook& b = h->client.phoneBook();
        const book::GridHit hit = b.FindInGrid(number);
        QVERIFY(hit.col >= 0);
        const QString name = QStringLiteral("Minta Márta");
        int lastPause = -1;
        h->client.gate().pauseHook = [&](StepKind kind, int n) {
            if (int(kind) == step) lastPause = std::max(lastPause, n);
        };
        // A dry run counts the step's pauses; the book is changed at its last one.
        if (StepKind(step) == StepKind::ListBuild)
            startStep(*h, StepKind::ListBuild);
        else if (StepKind(step) == StepKind::Filtering)
            h->client.callList().filterSelect(calls::FilterMenu::Direction, 1);
        settle(*h);
        bool done = false;
        if (StepKind(step) == StepKind::BookPropagation) {
            // The update pauses at its first row: the new call arrives there.
            h->client.gate().pauseHook = [&](StepKind kind, int n) {
                if (kind != StepKind::BookPropagation || n != 0 || std::exchange(done, true)) return;
                fire(*h, Event::NewCall);
            };
            b.setCell(book::PhoneBook::NameColumn, hit.row, name);
            h->client.bookBackToCallList();
        } else {
            QVERIFY(lastPause >= 0);
            h->client.gate().pauseHook = [&](StepKind kind, int n) {
                if (int(kind) != step || n != lastPause || std::exchange(done, true)) return;
                b.setCell(book::PhoneBook::NameColumn, hit.row, name);
                h->client.bookBackToCallList();
                if (pageShownAgain) b.setTBookChanged(false);
            };
            if (StepKind(step) == StepKind::ListBuild)
                startStep(*h, StepKind::ListBuild);
            else
                h->client.callList().filterSelect(calls::FilterMenu::Direction, 0);
        }
        settle(*h);
        h->client.gate().pauseHook = nullptr;
        QVERIFY(done);
        const calls::CallList& list = h->client.callList();
        int named = 0;
        for (int r = 0; r < list.allRowCount(); ++r) {
            if (list.numberAt(r) != number) continue;
            QCOMPARE(list.model()->store().text(list.model()->store().idAtOrder(r), calls::ColName), name);
            ++named;
        }
        QVERIFY(named > 0);
        if (newCall) QCOMPARE(list.model()->text(0, calls::ColNumber), QStringLiteral("06701112233"));
        QVERIFY(h->view.errors.isEmpty());
    }

    // Closing the window during a long step: the step stops at its next pause and
    // unwinds, and nothing that waited for it runs any more.
    void closingDuringLongStep() {
        auto h = clientWithList();
        const QStringList before = dumpList(h->client);
        bool asked = false;
        h->client.gate().pauseHook = [&](StepKind kind, int n) {
            if (kind != StepKind::ListBuild || n != 1 || std::exchange(asked, true)) return;
            fire(*h, Event::NewCall);
            h->client.FormCloseQuery();
            QVERIFY(h->client.isLongStepRunning());
        };
        h->client.handOverReply(m_replyB);
        QTRY_VERIFY_WITH_TIMEOUT(asked && !h->client.isLongStepRunning(), kWait);
        settle(*h);
        h->client.gate().pauseHook = nullptr;
        QVERIFY(!h->client.gate().hasWaitingWork());
        QCOMPARE(dumpList(h->client), before); // the build stopped; the new call never came
        QVERIFY(h->view.errors.isEmpty());
    }

    // A narrower mask takes the rows of the lines it no longer grants out of the list at
    // once, also when the list reply that follows holds no records.
    void narrowerMaskDropsRows_data() {
        QTest::addColumn<quint32>("mask");
        QTest::newRow("lines 1-4") << kLines1to4List;
        QTest::newRow("line 2 only") << quint32(calls::kCallListBit | 0x02u);
        QTest::newRow("every line") << kAll;
        QTest::newRow("no call-list right") << quint32(0xFFu);
    }
    void narrowerMaskDropsRows() {
        QFETCH(quint32, mask);
        auto h = clientWithList();
        const calls::CallListModel* m = h->client.callList().model();
        int granted = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            granted += calls::callListAllowed(mask) && calls::lineAllowed(mask, m->text(r, calls::ColPort));
        QVERIFY(granted < m->rowCount() || mask == kAll);
        const int storedRows = h->client.callList().allRowCount();

        h->client.ApplyAccess(mask);
        QCOMPARE(m->rowCount(), granted); // at once
        QCOMPARE(h->client.callList().listedCount(), granted);
        for (int r = 0; r < m->rowCount(); ++r)
            QVERIFY(calls::lineAllowed(mask, m->text(r, calls::ColPort)));
        if (mask == kAll) QCOMPARE(h->client.callList().allRowCount(), storedRows);

        // The list reply of the new login holds no records: the list stays as it is now.
        h->client.handOverReply({QStringLiteral("datfiles"), QStringLiteral("0")});
        settle(*h);
        QCOMPARE(m->rowCount(), granted);
        QVERIFY(h->view.errors.isEmpty());
    }

    // Every kind of event at the first, a middle and the last pause of every kind of long
    // step that pauses, against the same event after the step.
    void eventAtEveryPause_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("where");
        const std::pair<StepKind, const char*> steps[] = {{StepKind::LocalSearch, "local search"},
                                                          {StepKind::ListBuild, "list build"},
                                                          {StepKind::Filtering, "filtering"},
                                                          {StepKind::BookPropagation, "phone-book update"}};
        const std::pair<Event, const char*> events[] = {{Event::ListReply, "list reply"},
                                                        {Event::NewCall, "newcall"},
                                                        {Event::Lost, "lost"},
                                                        {Event::Caller, "caller"},
                                                        {Event::Closed, "closed"},
                                                        {Event::Access, "access"},
                                                        {Event::FilterChoice, "filter choice"},
                                                        {Event::DateChange, "date change"}};
        const std::pair<Where, const char*> places[] = {
            {Where::First, "first"}, {Where::Middle, "middle"}, {Where::Last, "last"}};
        for (const auto& [s, sName] : steps)
            for (const auto& [e, eName] : events)
                for (const auto& [w, wName] : places)
                    QTest::addRow("%s, %s, %s pause", sName, eName, wName) << int(s) << int(e) << int(w);
    }
    void eventAtEveryPause() {
        QFETCH(int, step);
        QFETCH(int, event);
        QFETCH(int, where);
        const auto kind = StepKind(step);

        // The event after the step: what the events say.
        Outcome expected;
        int pauses = 0;
        {
            auto h = clientWithList();
            h->client.gate().pauseHook = [&](StepKind k, int) { pauses += k == kind; };
            startStep(*h, kind);
            h->client.gate().pauseHook = nullptr;
            // Right after the step, before the messages it posted (a local search's
            // reply posts its build): the order in which the event would have come.
            fireEvent(*h, Event(event));
            settle(*h);
            expected = outcome(*h);
        }
        QVERIFY(pauses > 0);
        const int at = Where(where) == Where::First    ? 0
                       : Where(where) == Where::Middle ? pauses / 2
                                                       : pauses - 1;

        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        auto h = clientWithList();
        bool fired = false;
        h->client.gate().pauseHook = [&](StepKind k, int n) {
            if (k != kind || n != at || std::exchange(fired, true)) return;
            fireEvent(*h, Event(event));
        };
        startStep(*h, kind);
        settle(*h);
        h->client.gate().pauseHook = nullptr;
        QVERIFY(fired);
        QCOMPARE(outcome(*h), expected);
        QCOMPARE(expected.errors, 0);
    }
};

QTEST_GUILESS_MAIN(TestLongSteps)
#include "tst_longsteps.moc"

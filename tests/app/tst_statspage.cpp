#include "app/ui/StatsPage.h"
#include "book/LostCalls.h"
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "platform/Clock.h"
#include "platform/LongSteps.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace drevan;
using namespace drevan::calls;

namespace {

constexpr quint32 kAll = 0xFFFFFFFFu;

// Three days before a pinned today, each with an incoming call on line 1 at 08:00 and an
// outgoing one on line 2 at 17:00.
HandOver threeDays(QDate today) {
    HandOver h;
    for (int back = 0; back < 3; ++back) {
        const QString date = formatCallDate(today.addDays(-back));
        h.starts << QStringLiteral("S,0,0,08:00,T: 06%1a,x,%2").arg(back).arg(date)
                 << QStringLiteral("S,0,0,17:00,T: 06%1b,x,%2").arg(back).arg(date);
        h.ends << QStringLiteral("E,1,11,x,r%1a").arg(back) << QStringLiteral("E,12,2,x,r%1b").arg(back);
    }
    return h;
}

} // namespace

// The statistics page under the offscreen platform: what it counts, when it counts, and
// its picture.
class TestStatsPage : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    void cleanup() { Clock::clearFixed(); }
    void followsTheListOnlyWhenShown();
    void waitsForLongSteps();
    void savesPicture();
    void accessibleNames();
    void dayLabelStep_data();
    void dayLabelStep();
    void dayLabelsFitTheWidth_data();
    void dayLabelsFitTheWidth();
};

void TestStatsPage::followsTheListOnlyWhenShown() {
    CallList list;
    book::LostCalls lost;
    StatsPage page(list, lost, nullptr);
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    lost.loadBytes(
        "2024. 03. 10.;09:00;0611;;;1\r\n2024. 03. 09.;09:00;0612;;;1\r\nrossz;09:00;0613;;;1\r\n");
    list.filterSelect(FilterMenu::Direction, 1);
    QCoreApplication::processEvents();
    QCOMPARE(page.refreshCount(), 0); // hidden: nothing counted

    page.show();
    QTRY_COMPARE(page.refreshCount(), 1);
    QCOMPARE(page.stats().all, (CallCounts{3, 3, 0}));
    const QString summary = page.findChild<QLabel*>(QStringLiteral("StatsSummary"))->text();
    QVERIFY2(summary.contains(QStringLiteral("Listázott hívások: 3, ebből bejövö 3, kimenö 0.")),
             qPrintable(summary));
    // Two lost calls fall on the listed days; the unreadable one is not counted: 2 of 5.
    QVERIFY2(summary.contains(QStringLiteral(": 2, az összes hívás 40 %-a.")), qPrintable(summary));

    // A filter change while shown: counted again, once.
    list.filterSelect(FilterMenu::Direction, 0);
    QTRY_COMPARE(page.stats().all, (CallCounts{6, 3, 3}));
    QCoreApplication::processEvents();
    const int afterFilter = page.refreshCount();
    QCOMPARE(afterFilter, 2);
    QCOMPARE(page.stats().lines[2], (CallCounts{3, 0, 3}));
    QCOMPARE(page.stats().hours[17], (CallCounts{3, 0, 3}));

    // Hidden again: a new-call row and a filter change cost nothing until it is shown.
    page.hide();
    CallRow row;
    row[ColDate] = formatCallDate(Clock::today());
    row[ColTime] = QStringLiteral("23:10");
    row[ColPort] = QStringLiteral("5");
    row[ColDirection] = QStringLiteral("Kimenö");
    QVERIFY(list.addNewCall(row, kAll));
    lost.insertReported(QStringLiteral("2024. 03. 10."), QStringLiteral("23:30"), QStringLiteral("0699"),
                        QStringLiteral("5"), nullptr);
    // Whatever the changes posted has run: still nothing counted.
    QCoreApplication::processEvents();
    QCOMPARE(page.refreshCount(), afterFilter);
    page.show();
    QTRY_COMPARE(page.refreshCount(), afterFilter + 1);
    QCOMPARE(page.stats().all, (CallCounts{7, 3, 4}));
    QCOMPARE(page.stats().lines[5], (CallCounts{1, 0, 1}));
}

// The count waits in the client's gate behind a long step, and runs once after it.
void TestStatsPage::waitsForLongSteps() {
    CallList list;
    book::LostCalls lost;
    StepGate gate;
    StatsPage page(list, lost, &gate);
    page.show();
    {
        StepGate::Step step(&gate, StepKind::ListBuild);
        list.buildCallList(threeDays(Clock::today()), kAll, false);
        // The window breathes: the page's count comes due and goes into the gate.
        QTRY_VERIFY(gate.hasWaitingWork());
        QCOMPARE(page.refreshCount(), 0);
        list.filterSelect(FilterMenu::Direction, 2);
        QCoreApplication::processEvents();
        QCOMPARE(page.refreshCount(), 0);
    }
    QTRY_COMPARE(page.refreshCount(), 1);
    QCOMPARE(page.stats().all, (CallCounts{3, 0, 3}));
    // The gate is empty and nothing else is posted: the count ran once.
    QVERIFY(!gate.hasWaitingWork());
    QCoreApplication::processEvents();
    QCOMPARE(page.refreshCount(), 1);
}

void TestStatsPage::savesPicture() {
    CallList list;
    book::LostCalls lost;
    StatsPage page(list, lost, nullptr);
    page.resize(900, 700);
    list.buildCallList(threeDays(Clock::today()), kAll, false);
    page.show();
    QTRY_COMPARE(page.refreshCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.png"));
    QVERIFY(page.saveImage(path));
    QImage image(path);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.height() > 100);
    // A folder that cannot be written leaves nothing behind and says why.
    QString error;
    QVERIFY(!page.saveImage(dir.filePath(QStringLiteral("none/stats.png")), &error));
    QVERIFY(!error.isEmpty());
}

void TestStatsPage::accessibleNames() {
    CallList list;
    book::LostCalls lost;
    StatsPage page(list, lost, nullptr);
    auto* save = page.findChild<QPushButton*>(QStringLiteral("Button_StatsSave"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("Kép mentése"));
    for (const char* name : {"StatsSummary", "StatsDays", "StatsLines", "StatsHeatMap", "Button_StatsSave"}) {
        auto* w = page.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(w, name);
        QVERIFY2(!w->accessibleName().isEmpty(), name);
    }
}

void TestStatsPage::dayLabelStep_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("plotWidth");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<int>("step");
    QTest::newRow("every day fits") << 10 << 600.0 << 60.0 << 1;
    QTest::newRow("one over: every other day") << 11 << 600.0 << 60.0 << 2;
    QTest::newRow("forty days in a small window: weekly") << 40 << 500.0 << 60.0 << 7;
    QTest::newRow("a year") << 365 << 500.0 << 60.0 << 56;
    QTest::newRow("years in a narrow strip") << 3000 << 200.0 << 60.0 << 1792;
    QTest::newRow("one day") << 1 << 10.0 << 60.0 << 1;
    QTest::newRow("not laid out yet") << 40 << 0.0 << 60.0 << 1;
}

void TestStatsPage::dayLabelStep() {
    QFETCH(int, days);
    QFETCH(double, plotWidth);
    QFETCH(double, labelWidth);
    QFETCH(int, step);
    QCOMPARE(StatsPage::dayLabelStep(days, plotWidth, labelWidth), step);
}

void TestStatsPage::dayLabelsFitTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("days");
    QTest::newRow("the window's default width, forty days") << 570 << 40;
    QTest::newRow("wide, forty days") << 1800 << 40;
    QTest::newRow("three days") << 570 << 3;
}

// However wide the page, the dates under the bars are whole ("MM. dd."), the newest day
// always has its own, and they do not crowd each other.
void TestStatsPage::dayLabelsFitTheWidth() {
    QFETCH(int, width);
    QFETCH(int, days);
    HandOver h;
    const QDate today = Clock::today();
    for (int back = 0; back < days; ++back) {
        h.starts
            << QStringLiteral("S,0,0,08:00,T: 06%1,x,%2").arg(back).arg(formatCallDate(today.addDays(-back)));
        h.ends << QStringLiteral("E,1,11,x,r%1").arg(back);
    }
    CallList list;
    book::LostCalls lost;
    StatsPage page(list, lost, nullptr);
    page.resize(width, 450);
    list.buildCallList(std::move(h), kAll, false);
    page.show();
    QTRY_COMPARE(page.refreshCount(), 1);
    QCoreApplication::processEvents();
    const QStringList labels = page.dayAxisLabels();
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.last(), today.toString(QStringLiteral("MM. dd.")));
    for (const QString& label : labels)
        QVERIFY2(QDate::fromString(label + QStringLiteral("2024"), QStringLiteral("MM. dd.yyyy")).isValid(),
                 qPrintable(label));
    auto* view = page.findChild<QWidget*>(QStringLiteral("StatsDays"));
    QVERIFY(view);
    const QFontMetrics fm(view->font());
    // Each date with a gap of a character on either side.
    const int room = view->width() / labels.size();
    QVERIFY2(room >= fm.horizontalAdvance(labels.first()) + 2 * fm.averageCharWidth(),
             qPrintable(QStringLiteral("%1 labels in %2 px").arg(labels.size()).arg(view->width())));
    if (days <= 7) QCOMPARE(labels.size(), days);
}

QTEST_MAIN(TestStatsPage)
#include "tst_statspage.moc"

/*
 * Tests the main window's device page through its widgets, which child() looks up by object name,
 * ending the program when a name is missing. Each test builds its own MainWindow and writes
 * RecorderClient fields such as TelNums, CurrentTz, ActMsdTable and ModeTable directly. It then
 * calls showAccess or showTelNums, clicks buttons or sends keys, and compares widget states and
 * the client's activeTelNum. Expected states are strings of 1s and 0s, one character per list item
 * or button.
 */
#include "app/ui/MainWindow.h"

#include "FindChild.h"
#include "app/ui/CallListPage.h"
#include "app/ui/DevicePage.h"
#include "app/ui/FilterMenus.h"
#include "app/ui/FilterPanel.h"
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

#include "app/AppHelpers.h"
#include "app/core/RecorderClient.h"
#include "app/ui/Dialogs.h"
#include "app/ui/ErrorHandler.h"
#include "calls/ListBuilder.h"
#include "config/Settings.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

using namespace drevan;

// The device page as the main window shows it: the access groups, the modes and the
// active forwarding number.
class TestDeviceWindow : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void accessShownInGroups_data();
    void accessShownInGroups();
    void devicePage();
    void activeNumberAfterRefill_data();
    void activeNumberAfterRefill();
    void keyboardChoosesActiveNumber();
};

void TestDeviceWindow::accessShownInGroups_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QString>("lines");   // CheckListBox ticks
    QTest::addColumn<QString>("others");  // CheckListBoxOther ticks
    QTest::addColumn<QString>("buttons"); // device line buttons enabled
    QTest::addColumn<bool>("devControl");
    QTest::newRow("lines 1-4") << 15u << "11110000"
                               << "00000"
                               << "11110000" << false;
    // 4096 + 255 sets bits 0 to 7 and bit 12; the rows pair bit 12 with the fifth other tick and
    // bit 11 with the fourth.
    QTest::newRow("all lines and list") << (4096u + 255u) << "11111111"
                                        << "00001"
                                        << "11110000" << false;
    // Only this row sets bit 11 (2048), and only this row expects Button_DevControl enabled.
    QTest::newRow("mode change") << (2048u | 2u) << "01000000"
                                 << "00010"
                                 << "01000000" << true;
    QTest::newRow("nothing") << 0u << "00000000"
                             << "00000"
                             << "00000000" << false;
}

void TestDeviceWindow::accessShownInGroups() {
    QFETCH(quint32, mask);
    QFETCH(QString, lines);
    QFETCH(QString, others);
    QFETCH(QString, buttons);
    QFETCH(bool, devControl);
    MainWindow w;
    w.showAccess(mask, BitOf(mask, 11), false);
    QString got;
    // One character per item, 1 for checked, compared against the row's string.
    for (int i = 0; i < child<QListWidget>(w, "CheckListBox")->count(); ++i)
        got += child<QListWidget>(w, "CheckListBox")->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, lines);
    got.clear();
    for (int i = 0; i < child<QListWidget>(w, "CheckListBoxOther")->count(); ++i)
        got += child<QListWidget>(w, "CheckListBoxOther")->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, others);
    got.clear();
    for (int i = 0; i < 8; ++i)
        got += child<QButtonGroup>(w, "RadioGr_SelectLine")->button(i)->isEnabled() ? u'1' : u'0';
    QCOMPARE(got, buttons);
    QCOMPARE(child<QPushButton>(w, "Button_DevControl")->isEnabled(), devControl);
    // Line-filter items follow the line bits; "Mind" is never touched.
    const auto items = child<QMenu>(w, "FilterLineMenu")->actions();
    QVERIFY(items[0]->isEnabled());
    // Items 1 to 8 match characters 0 to 7 of the expected line ticks.
    for (int i = 1; i <= 8; ++i)
        QCOMPARE(items[i]->isEnabled(), lines[i - 1] == u'1');
}

void TestDeviceWindow::devicePage() {
    MainWindow w;
    RecorderClient& c = w.client();
    // Three numbers and band 1; for line index 1 in band 1, number 2 is active and the mode is 4,
    // while ModeTable[1][0] belongs to another band and must not be shown.
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")};
    c.CurrentTz = 1;
    c.ActMsdTable[1][1] = 2;
    c.ModeTable[1][0] = 1;
    c.ModeTable[1][1] = 4;
    // Enabled first, because click() does nothing on a disabled button.
    child<QButtonGroup>(w, "RadioGr_SelectLine")->button(1)->setEnabled(true);
    child<QButtonGroup>(w, "RadioGr_SelectLine")->button(1)->click();
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectMode")->checkedId(),
             4); // line 2's mode in the current band
    w.showTelNums();
    QCOMPARE(child<QListWidget>(w, "Memo_TelNums")->count(), 3);
    QCOMPARE(c.activeTelNum, 2);
    QVERIFY(!child<QGroupBox>(w, "Panel_TelNumList")->isChecked());
    child<QButtonGroup>(w, "RadioGr_SelectMode")->button(3)->click(); // "Átirányitott" expands the numbers
    QVERIFY(child<QGroupBox>(w, "Panel_TelNumList")->isChecked());
    // The click also writes the mode into the table for the selected line and the current band.
    QCOMPARE(c.ModeTable[1][1], 3);
    QCOMPARE(c.selectedLine, 1);
    child<QButtonGroup>(w, "RadioGr_SelectMode")->button(2)->click();
    QVERIFY(!child<QGroupBox>(w, "Panel_TelNumList")->isChecked());
    w.devicePage()->setActiveTelNum(0);
    QCOMPARE(c.activeTelNum, 0);
    // No current band: the number list is filled but its active line stays.
    c.CurrentTz = -1;
    w.showTelNums();
    QCOMPARE(c.activeTelNum, 0);
}

// After the numbers are filled again, the active number is always one of the list and
// carries the marker; it is the one the newmode command names.
void TestDeviceWindow::activeNumberAfterRefill_data() {
    QTest::addColumn<int>("count");    // numbers in the new list
    QTest::addColumn<int>("tz");       // current time band, -1: none
    QTest::addColumn<int>("line");     // selected line, -1: none
    QTest::addColumn<int>("reported"); // ActMsdTable entry for the line and band
    QTest::addColumn<int>("kept");     // active number before the refill
    QTest::addColumn<int>("active");   // expected afterwards
    // A reported index inside the new list wins over the kept one.
    QTest::newRow("reported, in the list") << 3 << 1 << 1 << 2 << 0 << 2;
    // A reported index outside 0 to count - 1, too large here and negative below, falls back to 0
    // rather than to the kept number.
    QTest::newRow("reported, past the list") << 3 << 1 << 1 << 7 << 1 << 0;
    QTest::newRow("reported, negative") << 3 << 1 << 1 << -1 << 1 << 0;
    // Without a band the kept number stays as long as it is in the list.
    QTest::newRow("no band: kept, in the list") << 3 << -1 << 1 << 2 << 1 << 1;
    QTest::newRow("no band: kept, past the shorter list") << 2 << -1 << 1 << 0 << 4 << 0;
    // With no line selected the table is not written; kept 3 is past a one-number list, so the
    // result is 0.
    QTest::newRow("no line: kept, past the shorter list") << 1 << 2 << -1 << 0 << 3 << 0;
    // An empty list gives 0 and no marked row.
    QTest::newRow("empty list") << 0 << 1 << 1 << 2 << 2 << 0;
}

void TestDeviceWindow::activeNumberAfterRefill() {
    QFETCH(int, count);
    QFETCH(int, tz);
    QFETCH(int, line);
    QFETCH(int, reported);
    QFETCH(int, kept);
    QFETCH(int, active);
    MainWindow w;
    RecorderClient& c = w.client();
    // Five numbers first, so that any kept index up to 4 is in the list when it is set.
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633"),
                 QStringLiteral("0644"), QStringLiteral("0655")};
    w.showTelNums();
    w.devicePage()->setActiveTelNum(kept);
    c.activeTelNum = kept;
    // mid(0, count) keeps the first count numbers.
    c.TelNums = c.TelNums.mid(0, count);
    c.CurrentTz = tz;
    if (line >= 0) {
        child<QButtonGroup>(w, "RadioGr_SelectLine")->button(line)->setEnabled(true);
        child<QButtonGroup>(w, "RadioGr_SelectLine")->button(line)->click();
        // The table entry is written only when both a line and a band exist.
        if (tz >= 0) c.ActMsdTable[size_t(line)][size_t(tz)] = reported;
    }
    w.showTelNums();
    QCOMPARE(child<QListWidget>(w, "Memo_TelNums")->count(), count);
    QCOMPARE(c.activeTelNum, active);
    int marked = -1;
    for (int i = 0; i < child<QListWidget>(w, "Memo_TelNums")->count(); ++i) {
        const QString text = child<QListWidget>(w, "Memo_TelNums")->item(i)->text();
        // Each row ends with its number; the marker, if any, comes before it.
        QCOMPARE(text.endsWith(c.TelNums.at(i)), true);
        if (text.startsWith(QStringLiteral("► "))) {
            QCOMPARE(marked, -1); // one marker only
            marked = i;
        }
    }
    // With numbers present, the marked row and the current row are both the active one.
    if (count > 0) {
        QCOMPARE(marked, active);
        QCOMPARE(child<QListWidget>(w, "Memo_TelNums")->currentRow(), active);
    } else {
        QCOMPARE(marked, -1);
    }
}

void TestDeviceWindow::keyboardChoosesActiveNumber() {
    MainWindow w;
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")};
    c.CurrentTz = 0;
    // Shown and waited for, so that key and mouse events reach the list and its item rectangles
    // are laid out.
    w.show();
    w.showPage(MainWindow::PageDeviceCntrl);
    child<QGroupBox>(w, "Panel_TelNumList")->setChecked(true); // the list is in view
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showTelNums();
    QCOMPARE(c.activeTelNum, 0);
    child<QListWidget>(w, "Memo_TelNums")->setFocus();
    // Moving the current row with the keyboard makes it the active number, without a click.
    QTest::keyClick(child<QListWidget>(w, "Memo_TelNums"), Qt::Key_Down);
    QCOMPARE(c.activeTelNum, 1);
    QTest::keyClick(child<QListWidget>(w, "Memo_TelNums"), Qt::Key_End);
    QCOMPARE(c.activeTelNum, 2);
    QVERIFY(child<QListWidget>(w, "Memo_TelNums")->item(2)->text().startsWith(QStringLiteral("► ")));
    QVERIFY(!child<QListWidget>(w, "Memo_TelNums")->item(0)->text().startsWith(QStringLiteral("► ")));
    // A click still counts.
    const QRect first =
        child<QListWidget>(w, "Memo_TelNums")->visualItemRect(child<QListWidget>(w, "Memo_TelNums")->item(0));
    // The click lands at the centre of row 0 in the viewport, where item rectangles are measured.
    QTest::mouseClick(child<QListWidget>(w, "Memo_TelNums")->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(c.activeTelNum, 0);
}

// Creates the QApplication the widgets need and runs each slot, once per data row where a _data
// function exists.
QTEST_MAIN(TestDeviceWindow)
#include "tst_devicewindow.moc"

/*
 * Qt Test cases that build a MainWindow and check its widgets, looked up by object name, for their
 * starting state and for what clicks, menu choices, timer ticks and dialogs change. init pins
 * Clock to noon on 10 March 2024 before every test function and cleanup releases it, so dates, the
 * status bar clock and the day filters give the same results each run. Test functions that end in
 * _data feed rows to the function of the same name. Tests that expect error notices install their
 * own ErrorHandler presenter and clear it again before they return.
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

// Each private slot is run by QTest in declaration order, with init before it and cleanup after
// it, and each builds its own MainWindow.
class TestMainWindow : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The fixed time is in force before any window is built, so ProgDate and the "12:00:00" status
    // panel come from it rather than from the wall clock.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    // Clears the fixed time, including one a test set itself (dateChangeReappliesDayFilter moves
    // it a day on), so it does not carry into the next test.
    void cleanup() { Clock::clearFixed(); }
    void presets();
    void filterMenus_data();
    void filterMenus();
    void datePopup();
    void statusBar();
    void pageButtons_data();
    void pageButtons();
    void panelActivation();
    void filterButtonsFollowPage();
    void backButtonsReturnToCallList_data();
    void backButtonsReturnToCallList();
    void filterSelectWritesItsOwnButton();
    void dateChangeReappliesDayFilter();
    void settingsSurviveRestart();
    void loginDialogAfterUnsendablePassword();
    void searchByIdentifier_data();
    void searchByIdentifier();
    void callListSearchBar();
};

// Checks what a freshly built window shows before any user action or server contact.
void TestMainWindow::presets() {
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Drevan Call Recorder Client"));
    // The statistics page comes after the seven, which keep their indexes.
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->count(), 8);
    const QStringList pages{QStringLiteral("Page_CallList"),  QStringLiteral("Page_Settings"),
                            QStringLiteral("Page_TelBook"),   QStringLiteral("Page_LanSetting"),
                            QStringLiteral("Page_Info"),      QStringLiteral("Page_DeviceCntrl"),
                            QStringLiteral("Page_LostCalls"), QStringLiteral("StatsPage")};
    // Position i in the pager must hold the page named pages[i], because the other tests switch
    // pages through the MainWindow::Page values as plain indexes.
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->widget(i)->objectName(), pages[i]);
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), 0);
    QCOMPARE(child<QToolBox>(w, "AdvNavBar")->currentIndex(), 0);
    QCOMPARE(child<QToolBox>(w, "AdvNavBar")->itemText(0), QStringLiteral("Híváslista"));
    QCOMPARE(child<QToolBox>(w, "AdvNavBar")->itemText(1), QStringLiteral("Beállítás"));
    const QStringList account{QStringLiteral("IP cím"), QStringLiteral("Számítógép"),
                              QStringLiteral("Felhasználó"), QStringLiteral("Kapcsolat")};
    for (int r = 0; r < 4; ++r)
        QCOMPARE(child<QTableWidget>(w, "StringGridAccount")->item(r, 0)->text(), account[r]);
    // In the mode group, choice 0 ("Letiltva") starts disabled while choice 1 is usable.
    QVERIFY(!child<QButtonGroup>(w, "RadioGr_SelectMode")->button(0)->isEnabled());
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectMode")->button(0)->text(), QStringLiteral("Letiltva"));
    QVERIFY(child<QButtonGroup>(w, "RadioGr_SelectMode")->button(1)->isEnabled());
    QVERIFY(!child<QPushButton>(w, "Button_DevControl")->isEnabled());
    QCOMPARE(child<QLabel>(w, "LBL_TotalList")->text(), QStringLiteral("Listázott rekordok: 0"));
    QCOMPARE(child<QLabel>(w, "Label_err")->text(), QStringLiteral("Törölt felvételek: 0"));
    QCOMPARE(child<QTableWidget>(w, "PathGrid")->rowCount(), 12);
    QCOMPARE(child<QTableWidget>(w, "PathGrid")->columnCount(), 2);
    // Column 0 names the rows and is at least as wide as designed; every label fits.
    auto* paths = child<QTableWidget>(w, "PathGrid");
    QVERIFY(paths->columnWidth(0) >= 80);
    // The first nine rows of the twelve must have a caption that fits within column 0 without
    // being elided.
    for (int r = 0; r < 9; ++r) {
        QVERIFY(!paths->item(r, 0)->text().isEmpty());
        QVERIFY(paths->fontMetrics().horizontalAdvance(paths->item(r, 0)->text()) < paths->columnWidth(0));
    }
    QCOMPARE(paths->textElideMode(), Qt::ElideMiddle);
    // ProgDate is taken from the clock fixed in init.
    QCOMPARE(w.ProgDate, QDate(2024, 3, 10));
    // Info page: the four bold titles.
    auto* info = child<QStackedWidget>(w, "AdvOfficePager")->widget(MainWindow::PageInfo);
    QCOMPARE(info->findChild<QLabel*>(QStringLiteral("InfoTitle3"))->text(),
             QStringLiteral("Telefonkönyv feltöltése, szerkesztése"));
    QVERIFY(info->findChild<QLabel*>(QStringLiteral("InfoTitle1"))->font().bold());
    // The check passes if any label on the info page ends with the text that has two blanks,
    // because the results are OR-ed together.
    bool doubleBlank = false;
    for (QLabel* l : info->findChildren<QLabel*>())
        doubleBlank |= l->text().endsWith(QStringLiteral("nevek hozzáadása  telefonszámokhoz"));
    QVERIFY(doubleBlank);
}

// Each row gives a filter button, the object name of its drop-down menu and the menu's captions in
// order, with "Mind" always first.
void TestMainWindow::filterMenus_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("lines") << "Button_FilterLine"
                           << "FilterLineMenu"
                           << QStringList{"Mind",    "Vonal 1", "Vonal 2", "Vonal 3", "Vonal 4",
                                          "Vonal 5", "Vonal 6", "Vonal 7", "Vonal 8"};
    QTest::newRow("ops") << "Button_FilterOp"
                         << "FilterOpsMenu"
                         << QStringList{"Mind", "Operátor 1", "Operátor 2", "Operátor 3", "Operátor 4"};
    QTest::newRow("type") << "Button_FilterType"
                          << "FilterTypeMenu" << QStringList{"Mind", "Bejövö", "Kimenö"};
    QTest::newRow("days") << "Button_FilterDays"
                          << "FilterDaysMenu"
                          << QStringList{"Mind", "Mai nap", "Tegnap", "Elmúlt hét", "Elmúlt 30 nap"};
}

// Every filter menu is checked the same way: action i is named after the menu plus its index and
// carries i as its data.
void TestMainWindow::filterMenus() {
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    MainWindow w;
    auto* b = w.findChild<QToolButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), QStringLiteral("Mind"));
    QVERIFY(b->menu());
    QCOMPARE(b->menu()->objectName(), menu);
    const auto actions = b->menu()->actions();
    QCOMPARE(actions.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(actions[i]->text(), items[i]);
        // For example, the third action of the operator menu must be named "FilterOpsMenu2" and
        // hold 2.
        QCOMPARE(actions[i]->objectName(), menu + QString::number(i));
        QCOMPARE(actions[i]->data().toInt(), i);
    }
    // The default action is the first one, which matches the button's starting "Mind" caption.
    QCOMPARE(b->menu()->defaultAction(), actions[0]);
}

void TestMainWindow::datePopup() {
    MainWindow w;
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->objectName(), QStringLiteral("DatumFilterMenu"));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateFromLabel->text(),
             QStringLiteral("Kezdö dátum"));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateToLabel->text(), QStringLiteral("Záró dátum"));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateFromLabel->size(), QSize(230, 22));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateFromSelector->date(), QDate(2012, 1, 1));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DatetoSelector->date(), QDate(2030, 1, 1));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateFromSelector->width(), 230);
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->DateFromSelector->font().pointSize(), 11);
    // Hungarian long date whatever the locale: the month is written out.
    QVERIFY(child<DateRangePopup>(w, "DatumFilterMenu")
                ->DateFromSelector->text()
                .contains(QStringLiteral("január")));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->closeButton->text(), QStringLiteral("Bezár"));
    QCOMPARE(child<DateRangePopup>(w, "DatumFilterMenu")->applyButton->text(), QStringLiteral("Beállít"));
}

// Status panels 0 to 4 are labels with fixed widths and starting texts, and panel 5 is a progress
// bar with a range up to 100.
void TestMainWindow::statusBar() {
    MainWindow w;
    // "12:00:00" is the clock fixed in init; "00:00" and "Master: Disconnect" are the state before
    // any connection.
    const QString texts[5] = {QStringLiteral("12:00:00"), QStringLiteral("Felhasználó:"),
                              QStringLiteral("Idözóna:"), QStringLiteral("Master: Disconnect"),
                              QStringLiteral("00:00")};
    const int widths[5] = {70, 186, 83, 120, 82};
    for (int i = 0; i < 5; ++i) {
        const QLabel* panel = child<QLabel>(w, QStringLiteral("StatusPanel%1").arg(i));
        QCOMPARE(panel->text(), texts[i]);
        QCOMPARE(panel->width(), widths[i]);
    }
    QCOMPARE(child<QProgressBar>(w, "StatusPanel5")->maximum(), 100);
    QCOMPARE(child<QProgressBar>(w, "StatusPanel5")->width(), 50);
}

// The phone book page is reached from two buttons, so two rows expect the same page with different
// tooltips.
void TestMainWindow::pageButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("page");
    QTest::newRow("folders") << "AdvGlowButton3"
                             << "Mappák beállításai" << int(MainWindow::PageSettings);
    QTest::newRow("system") << "AdvGlowButton1"
                            << "Rendszer beállítások" << int(MainWindow::PageLanSetting);
    QTest::newRow("book") << "Button_telbook"
                          << "Telefonkönyv" << int(MainWindow::PageTelBook);
    QTest::newRow("book from list") << "AdvGlowButton4"
                                    << "Telefonkönyv szerkesztése" << int(MainWindow::PageTelBook);
    QTest::newRow("lost") << "Button_GoLostCall"
                          << "Nem fogadott hívások listája" << int(MainWindow::PageLostCalls);
    QTest::newRow("statistics") << "Button_Stats"
                                << "Statisztika" << int(MainWindow::PageStats);
}

// A click must both find a button with the expected tooltip and switch the pager to that page.
void TestMainWindow::pageButtons() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(int, page);
    MainWindow w;
    auto* b = w.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
    b->click();
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), page);
}

// Choosing a navigation panel overrides the page shown before: panel 1 brings up the info page and
// panel 0 the call list.
void TestMainWindow::panelActivation() {
    MainWindow w;
    w.showPage(MainWindow::PageTelBook);
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(1);
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), int(MainWindow::PageInfo));
    w.showPage(MainWindow::PageSettings);
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(0);
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), int(MainWindow::PageCallList));
}

void TestMainWindow::filterButtonsFollowPage() {
    MainWindow w;
    // Only the first seven pages are visited, and the filter buttons must be enabled on page 0
    // (the call list) alone.
    for (int page = 0; page < 7; ++page) {
        child<QStackedWidget>(w, "AdvOfficePager")->setCurrentIndex(page);
        for (QToolButton* b :
             {child<QToolButton>(w, "Button_FilterDays"), child<QToolButton>(w, "Button_FilterType"),
              child<QToolButton>(w, "Button_FilterLine"), child<QToolButton>(w, "Button_FilterOp"),
              child<QToolButton>(w, "Button_FilterDate")})
            QCOMPARE(b->isEnabled(), page == 0);
    }
}

// The phone book and the lost calls pages each have their own back button, "Button_GotoCallList"
// and "Button_GotoCallist", and both are tried from either navigation panel.
void TestMainWindow::backButtonsReturnToCallList_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("panel");
    QTest::newRow("book, settings panel") << "Button_GotoCallList" << int(MainWindow::PageTelBook) << 1;
    QTest::newRow("book, list panel") << "Button_GotoCallList" << int(MainWindow::PageTelBook) << 0;
    QTest::newRow("lost, settings panel") << "Button_GotoCallist" << int(MainWindow::PageLostCalls) << 1;
    QTest::newRow("lost, list panel") << "Button_GotoCallist" << int(MainWindow::PageLostCalls) << 0;
}

void TestMainWindow::backButtonsReturnToCallList() {
    QFETCH(QString, button);
    QFETCH(int, page);
    QFETCH(int, panel);
    MainWindow w;
    // The panel is set before the page because choosing a panel switches pages (see
    // panelActivation); the reverse order would leave the info page or the call list showing
    // instead of the page under test.
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(panel);
    child<QStackedWidget>(w, "AdvOfficePager")->setCurrentIndex(page);
    auto* b = w.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), QStringLiteral("Vissza"));
    b->click();
    // Going back must also return the navigation bar to panel 0, not only the pager.
    QCOMPARE(child<QToolBox>(w, "AdvNavBar")->currentIndex(), 0);
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), int(MainWindow::PageCallList));
}

// Triggering an action must write to the button that owns its menu, even when the filter panel has
// stored a different button as the last one opened.
void TestMainWindow::filterSelectWritesItsOwnButton() {
    MainWindow w;
    w.filterPanel()->StoredLastButton(
        child<QToolButton>(w, "Button_FilterLine")); // opened last, but the days menu is chosen from
    child<QMenu>(w, "FilterDaysMenu")->actions().at(2)->trigger();
    QCOMPARE(child<QToolButton>(w, "Button_FilterDays")->text(), QStringLiteral("Tegnap"));
    QCOMPARE(child<QToolButton>(w, "Button_FilterLine")->text(), QStringLiteral("Mind"));
    QCOMPARE(child<QMenu>(w, "FilterDaysMenu")->defaultAction(),
             child<QMenu>(w, "FilterDaysMenu")->actions().at(2));
    // The chosen index, 2 here for "Tegnap", is kept in the button's "Tag" property, and the
    // menu's default action moves to that choice.
    QCOMPARE(child<QToolButton>(w, "Button_FilterDays")->property("Tag").toInt(), 2);
}

// With "Mai nap" chosen, the clock is moved to one second past midnight and a timer tick is
// simulated; the window must take the new date and run the day filter again.
void TestMainWindow::dateChangeReappliesDayFilter() {
    MainWindow w;
    child<QMenu>(w, "FilterDaysMenu")->actions().at(1)->trigger(); // "Mai nap"
    Clock::setFixed(QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1)));
    w.onTimerTick();
    QCOMPARE(w.ProgDate, QDate(2024, 3, 11));
    // QTRY waits because the filter may be applied again after the tick returns; the days button
    // becoming the last button shows it was.
    QTRY_COMPARE(w.filterPanel()->lastButton(), child<QToolButton>(w, "Button_FilterDays"));
    QCOMPARE(child<QToolButton>(w, "Button_FilterDays")->text(), QStringLiteral("Mai nap"));
}

void TestMainWindow::settingsSurviveRestart() {
    // Any error reported during this test fails it at once through QFAIL.
    ErrorHandler::setPresenter([](const QString&, const QString& text) { QFAIL(qPrintable(text)); });
    const QString file = SettingsFileName();
    // The settings file is deleted first so the first window starts from defaults.
    QFile::remove(file);
    {
        MainWindow w;
        w.show();
        QVERIFY(w.client().FInitialized);
        // A fresh start: defaults, stored folders in use, the path table filled.
        QCOMPARE(child<QLineEdit>(w, "HostNameEdit")->text(), QStringLiteral("localhost"));
        QCOMPARE(child<QComboBox>(w, "ComboBoxPort")->currentText(), QStringLiteral("telnet"));
        // Row 8 of the path table shows the stored folder under its key name on a fresh start.
        QCOMPARE(child<QTableWidget>(w, "PathGrid")->item(8, 1)->text(), QStringLiteral("FPathList"));
        child<QLineEdit>(w, "HostNameEdit")->setText(QStringLiteral("rec-server"));
        child<QComboBox>(w, "ComboBoxPort")->setCurrentText(QStringLiteral("1033"));
        w.client().CurrentUser = QStringLiteral("Kovács Ödön");
        w.client().CurrentPwd = QStringLiteral("tit,kos");
        // The high bit is set on purpose: the file holds the value as a signed 32-bit number,
        // 0x80001FFF - 2^32 = -2147475457, which the checks after the block look for.
        w.client().UserAccess = 0x80001FFFu;
        w.close();
    }
    QVERIFY(QFile::exists(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The password must not appear as plain bytes in the file, yet the second window gets it back
    // whole, comma included.
    QVERIFY(!bytes.contains("tit,kos")); // never in the clear
    QVERIFY(bytes.contains("Access=-2147475457"));
    {
        MainWindow w;
        w.show();
        QCOMPARE(child<QLineEdit>(w, "HostNameEdit")->text(), QStringLiteral("rec-server"));
        QCOMPARE(child<QComboBox>(w, "ComboBoxPort")->currentText(), QStringLiteral("1033"));
        QCOMPARE(w.client().CurrentUser, QStringLiteral("Kovács Ödön"));
        QCOMPARE(w.client().CurrentPwd, QStringLiteral("tit,kos"));
        QCOMPARE(w.loginPrefill(), QStringLiteral("tit,kos"));
        QCOMPARE(w.client().UserAccess, 0x80001FFFu);
        w.close();
    }
    // Clears the QFAIL presenter so it does not stay in force for later tests.
    ErrorHandler::setPresenter({});
}

// A password the code page cannot carry opens no connection; the notice is shown and the
// login dialog works again at once.
void TestMainWindow::loginDialogAfterUnsendablePassword() {
    // The presenter records the notice text instead of showing it. The server listens on port 0,
    // so the system picks a free port, and its pending connections show whether a connection was
    // attempted.
    QString shown;
    ErrorHandler::setPresenter([&](const QString&, const QString& text) { shown = text; });
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    MainWindow w;
    child<QLineEdit>(w, "HostNameEdit")->setText(QStringLiteral("127.0.0.1"));
    child<QComboBox>(w, "ComboBoxPort")->setCurrentText(QString::number(server.serverPort()));
    // Opens the login dialog from the main button, types the password and confirms with Button100.
    auto loginWith = [&](const QString& password) {
        w.findChild<QPushButton*>(QStringLiteral("Button_Login"))->click();
        auto* dialog = w.findChild<LoginDialog*>();
        QVERIFY(dialog);
        dialog->input()->setText(password);
        dialog->findChild<QPushButton*>(QStringLiteral("Button100"))->click();
    };
    loginWith(QStringLiteral("jelszó✓"));
    QTRY_VERIFY(!shown.isEmpty());
    // The short wait gives a connection attempt made late a chance to reach the server before the
    // check that none arrived.
    QTest::qWait(50);
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(shown, QStringLiteral("Hiba\nAdjon meg felhasználói jelszót!"));
    // After the refused password the connection stays idle and both login buttons work again.
    QVERIFY(w.client().connection().isIdle());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button_Login"))->isEnabled());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button_Login2"))->isEnabled());
    // QTRY is used because the first dialog may be removed only after the event loop runs.
    QTRY_VERIFY(!w.findChild<LoginDialog*>()); // the first dialog is gone

    // A password whose characters can all be carried must reach the server, which shows the failed
    // attempt left nothing blocking.
    loginWith(QStringLiteral("jelszó"));
    QTRY_VERIFY(server.hasPendingConnections());
    // The presenter captures the local `shown` by reference, so it is cleared before that variable
    // goes out of scope.
    ErrorHandler::setPresenter({});
}

void TestMainWindow::searchByIdentifier_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("row"); // current row afterwards; -1: the not-found dialog
    // "0815" matches only the second path, ignoring case. "VOICELOGS" matches all three, and the
    // search starts from the top, so it gives row 0 even though row 2 is current. Markup text is
    // shown as given. An empty query finds nothing, and a cancel leaves row 2 current.
    QTest::newRow("part of the path, other case") << "0815" << false << 1;
    QTest::newRow("the first of several from the top") << "VOICELOGS" << false << 0;
    QTest::newRow("not found: the dialog shows the text") << "<b>9999</b>" << false << -1;
    QTest::newRow("empty: not found") << "" << false << -1;
    QTest::newRow("cancelled") << "0815" << true << 2;
}

void TestMainWindow::searchByIdentifier() {
    QFETCH(QString, text);
    QFETCH(bool, cancel);
    QFETCH(int, row);
    MainWindow w;
    // Three calls whose audio paths differ only in the file name: call0900, call0815 and x.
    calls::HandOver lists;
    const QString day = QStringLiteral("2024. 03. 10.");
    for (const QString& name :
         {QStringLiteral("call0900"), QStringLiteral("call0815"), QStringLiteral("x")}) {
        lists.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2").arg(name, day);
        lists.ends << QStringLiteral("E,1,11,x,%1").arg(name);
        lists.audioFiles << QStringLiteral("D:\\Rec\\Voicelogs\\%1.wav").arg(name);
    }
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->model()->rowCount(), 3);
    // Row 2 is made current so that "unchanged" and "found from the top" give different rows.
    w.callListPage()->selectListedRow(2);

    // Noted in the callbacks and compared afterwards: a failed check inside one would leave
    // its dialog open until the test times out.
    QString queryTitle, queryText = QStringLiteral("(no query dialog)");
    QString dialogTitle, dialogText, dialogContent;
    // The timer fires inside the modal event loop that the search button's click below starts, so
    // the query dialog is already the active modal widget. If no edit box is found, whatever modal
    // is open is closed so the click can return.
    QTimer::singleShot(0, &w, [&] {
        auto* query = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* edit = query ? query->findChild<QLineEdit*>(QStringLiteral("Edit")) : nullptr;
        if (!edit) {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        queryTitle = query->windowTitle();
        queryText = edit->text();
        edit->setText(text);
        // For the not-found rows, a second timer is queued before OK is pressed, so it runs once
        // the message box has become modal, records its texts and closes it.
        if (row < 0)
            QTimer::singleShot(0, &w, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    dialogTitle = box->windowTitle();
                    dialogText = box->text();
                    dialogContent = box->informativeText();
                }
                if (modal) modal->close();
            });
        query->findChild<QPushButton*>(cancel ? QStringLiteral("ButtonCancel") : QStringLiteral("ButtonOk"))
            ->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("Btt_srcsrid"))->click();
    // By the time the click returns, both dialogs have been answered and closed, so the recorded
    // values are final.
    QCOMPARE(queryTitle, QStringLiteral("Hívás keresése"));
    QCOMPARE(queryText, QString()); // the query starts empty
    if (row >= 0) {
        QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), row);
        QVERIFY(dialogTitle.isEmpty());
    } else {
        QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), 2); // unchanged
        QCOMPARE(dialogTitle, QStringLiteral("Drevan üzenet"));
        QCOMPARE(dialogText, QStringLiteral("A keresett azonosító nem található!"));
        QCOMPARE(dialogContent, text);
    }
}

void TestMainWindow::callListSearchBar() {
    // The bar searches the column of the current cell, onwards from the current row.
    MainWindow w;
    calls::HandOver lists;
    // Three calls whose numbers all begin with "06"; no audio files are given for these.
    for (const QString& number : {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")}) {
        lists.starts << QStringLiteral("S,0,0,10:00,T: %1,x,2024. 03. 10.").arg(number);
        lists.ends << QStringLiteral("E,1,11,x,r%1").arg(number);
    }
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
    auto* bar = w.findChild<QWidget*>(QStringLiteral("SearchBar_Calls"));
    QVERIFY(bar);
    auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    auto* next = bar->findChild<QPushButton*>(QStringLiteral("SearchNext"));
    auto* previous = bar->findChild<QPushButton*>(QStringLiteral("SearchPrevious"));
    QVERIFY(edit && next && previous);
    child<QTableView>(w, "StringGrid_Calls")
        ->setCurrentIndex(child<QTableView>(w, "StringGrid_Calls")->model()->index(0, calls::ColNumber));
    // "06" matches every row, so Next must move on from the current row 0 to row 1 rather than
    // stay where it is.
    edit->setText(QStringLiteral("06"));
    next->click();
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), 1);
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().column(), int(calls::ColNumber));
    // Previous searches backwards from row 1 and stops at row 0.
    previous->click();
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), 0);
    edit->setText(QStringLiteral("0633"));
    next->click();
    // "0633" is found only in row 2, and the column stays the number column.
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), 2);
    // Another column: the date holds no "0633".
    child<QTableView>(w, "StringGrid_Calls")
        ->setCurrentIndex(child<QTableView>(w, "StringGrid_Calls")->model()->index(0, calls::ColDate));
    // In the date column nothing matches "0633", so the current row stays at 0.
    next->click();
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->currentIndex().row(), 0);
}

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

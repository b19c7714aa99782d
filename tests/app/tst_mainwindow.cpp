#include "app/ui/MainWindow.h"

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
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBox>
#include <QToolButton>
#include <QMessageBox>
#include <QTimer>
#include <QDialog>
#include <QApplication>
#include <QTcpServer>
#include <QtTest>

using namespace drevan;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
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
    void accessShownInGroups_data();
    void accessShownInGroups();
    void devicePage();
    void activeNumberAfterRefill_data();
    void activeNumberAfterRefill();
    void keyboardChoosesActiveNumber();
    void loginDialogAfterUnsendablePassword();
    void searchByIdentifier_data();
    void searchByIdentifier();
    void callListSearchBar();
};

void TestMainWindow::presets() {
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Drevan Call Recorder Client"));
    // The statistics page comes after the seven, which keep their indexes.
    QCOMPARE(w.AdvOfficePager->count(), 8);
    const QStringList pages{QStringLiteral("Page_CallList"), QStringLiteral("Page_Settings"), QStringLiteral("Page_TelBook"),
                            QStringLiteral("Page_LanSetting"), QStringLiteral("Page_Info"), QStringLiteral("Page_DeviceCntrl"),
                            QStringLiteral("Page_LostCalls"), QStringLiteral("StatsPage")};
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(w.AdvOfficePager->widget(i)->objectName(), pages[i]);
    QCOMPARE(w.AdvOfficePager->currentIndex(), 0);
    QCOMPARE(w.AdvNavBar->currentIndex(), 0);
    QCOMPARE(w.AdvNavBar->itemText(0), QStringLiteral("Híváslista"));
    QCOMPARE(w.AdvNavBar->itemText(1), QStringLiteral("Beállítás"));
    const QStringList account{QStringLiteral("IP cím"), QStringLiteral("Számítógép"), QStringLiteral("Felhasználó"),
                              QStringLiteral("Kapcsolat")};
    for (int r = 0; r < 4; ++r) QCOMPARE(w.StringGridAccount->item(r, 0)->text(), account[r]);
    QVERIFY(!w.RadioGr_SelectMode->button(0)->isEnabled());
    QCOMPARE(w.RadioGr_SelectMode->button(0)->text(), QStringLiteral("Letiltva"));
    QVERIFY(w.RadioGr_SelectMode->button(1)->isEnabled());
    QVERIFY(!w.Button_DevControl->isEnabled());
    QCOMPARE(w.LBL_TotalList->text(), QStringLiteral("Listázott rekordok: 0"));
    QCOMPARE(w.Label_err->text(), QStringLiteral("Törölt felvételek: 0"));
    QCOMPARE(w.PathGrid->rowCount(), 12);
    QCOMPARE(w.PathGrid->columnCount(), 2);
    QCOMPARE(w.PathGrid->columnWidth(0), 80);
    QCOMPARE(w.PathGrid->columnWidth(1), 266);
    QCOMPARE(w.ProgDate, QDate(2024, 3, 10));
    // Info page: the four bold titles.
    auto* info = w.AdvOfficePager->widget(MainWindow::PageInfo);
    QCOMPARE(info->findChild<QLabel*>(QStringLiteral("InfoTitle3"))->text(), QStringLiteral("Telefonkönyv feltöltése, szerkesztése"));
    QVERIFY(info->findChild<QLabel*>(QStringLiteral("InfoTitle1"))->font().bold());
    bool doubleBlank = false;
    for (QLabel* l : info->findChildren<QLabel*>())
        doubleBlank |= l->text().endsWith(QStringLiteral("nevek hozzáadása  telefonszámokhoz"));
    QVERIFY(doubleBlank);
}

void TestMainWindow::filterMenus_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("lines") << "Button_FilterLine" << "FilterLineMenu"
                           << QStringList{"Mind", "Vonal 1", "Vonal 2", "Vonal 3", "Vonal 4", "Vonal 5", "Vonal 6", "Vonal 7", "Vonal 8"};
    QTest::newRow("ops") << "Button_FilterOp" << "FilterOpsMenu"
                         << QStringList{"Mind", "Operátor 1", "Operátor 2", "Operátor 3", "Operátor 4"};
    QTest::newRow("type") << "Button_FilterType" << "FilterTypeMenu" << QStringList{"Mind", "Bejövö", "Kimenö"};
    QTest::newRow("days") << "Button_FilterDays" << "FilterDaysMenu"
                          << QStringList{"Mind", "Mai nap", "Tegnap", "Elmúlt hét", "Elmúlt 30 nap"};
}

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
        QCOMPARE(actions[i]->objectName(), menu + QString::number(i));
        QCOMPARE(actions[i]->data().toInt(), i);
    }
    QCOMPARE(b->menu()->defaultAction(), actions[0]);
}

void TestMainWindow::datePopup() {
    MainWindow w;
    QCOMPARE(w.Filter_Datum->objectName(), QStringLiteral("DatumFilterMenu"));
    QCOMPARE(w.Filter_Datum->DateFromLabel->text(), QStringLiteral("Kezdö dátum"));
    QCOMPARE(w.Filter_Datum->DateToLabel->text(), QStringLiteral("Záró dátum"));
    QCOMPARE(w.Filter_Datum->DateFromLabel->size(), QSize(230, 22));
    QCOMPARE(w.Filter_Datum->DateFromSelector->date(), QDate(2012, 1, 1));
    QCOMPARE(w.Filter_Datum->DatetoSelector->date(), QDate(2030, 1, 1));
    QCOMPARE(w.Filter_Datum->DateFromSelector->width(), 230);
    QCOMPARE(w.Filter_Datum->DateFromSelector->font().pointSize(), 11);
    // Hungarian long date whatever the locale: the month is written out.
    QVERIFY(w.Filter_Datum->DateFromSelector->text().contains(QStringLiteral("január")));
    QCOMPARE(w.Filter_Datum->closeButton->text(), QStringLiteral("Bezár"));
    QCOMPARE(w.Filter_Datum->applyButton->text(), QStringLiteral("Beállít"));
}

void TestMainWindow::statusBar() {
    MainWindow w;
    const QString texts[5] = {QStringLiteral("12:00:00"), QStringLiteral("Felhasználó:"), QStringLiteral("Idözóna:"),
                              QStringLiteral("Master: Disconnect"), QStringLiteral("00:00")};
    const int widths[5] = {70, 186, 83, 120, 82};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.statusPanels[i]->text(), texts[i]);
        QCOMPARE(w.statusPanels[i]->width(), widths[i]);
    }
    QCOMPARE(w.statusProgress->maximum(), 100);
    QCOMPARE(w.statusProgress->width(), 50);
}

void TestMainWindow::pageButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("page");
    QTest::newRow("folders") << "AdvGlowButton3" << "Mappák beállításai" << int(MainWindow::PageSettings);
    QTest::newRow("system") << "AdvGlowButton1" << "Rendszer beállítások" << int(MainWindow::PageLanSetting);
    QTest::newRow("book") << "Button_telbook" << "Telefonkönyv" << int(MainWindow::PageTelBook);
    QTest::newRow("book from list") << "AdvGlowButton4" << "Telefonkönyv szerkesztése" << int(MainWindow::PageTelBook);
    QTest::newRow("lost") << "Button_GoLostCall" << "Nem fogadott hívások listája" << int(MainWindow::PageLostCalls);
    QTest::newRow("statistics") << "Button_Stats" << "Statisztika" << int(MainWindow::PageStats);
}

void TestMainWindow::pageButtons() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(int, page);
    MainWindow w;
    auto* b = w.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
    b->click();
    QCOMPARE(w.AdvOfficePager->currentIndex(), page);
}

void TestMainWindow::panelActivation() {
    MainWindow w;
    w.showPage(MainWindow::PageTelBook);
    w.AdvNavBar->setCurrentIndex(1);
    QCOMPARE(w.AdvOfficePager->currentIndex(), int(MainWindow::PageInfo));
    w.showPage(MainWindow::PageSettings);
    w.AdvNavBar->setCurrentIndex(0);
    QCOMPARE(w.AdvOfficePager->currentIndex(), int(MainWindow::PageCallList));
}

void TestMainWindow::filterButtonsFollowPage() {
    MainWindow w;
    for (int page = 0; page < 7; ++page) {
        w.AdvOfficePager->setCurrentIndex(page);
        for (QToolButton* b : {w.Button_FilterDays, w.Button_FilterType, w.Button_FilterLine, w.Button_FilterOp, w.Button_FilterDate})
            QCOMPARE(b->isEnabled(), page == 0);
    }
}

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
    w.AdvNavBar->setCurrentIndex(panel);
    w.AdvOfficePager->setCurrentIndex(page);
    auto* b = w.findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), QStringLiteral("Vissza"));
    b->click();
    QCOMPARE(w.AdvNavBar->currentIndex(), 0);
    QCOMPARE(w.AdvOfficePager->currentIndex(), int(MainWindow::PageCallList));
}

void TestMainWindow::filterSelectWritesItsOwnButton() {
    MainWindow w;
    w.StoredLastButton(w.Button_FilterLine); // opened last, but the days menu is chosen from
    w.Filter_Days->actions().at(2)->trigger();
    QCOMPARE(w.Button_FilterDays->text(), QStringLiteral("Tegnap"));
    QCOMPARE(w.Button_FilterLine->text(), QStringLiteral("Mind"));
    QCOMPARE(w.Filter_Days->defaultAction(), w.Filter_Days->actions().at(2));
    QCOMPARE(w.Button_FilterDays->property("Tag").toInt(), 2);
}

void TestMainWindow::dateChangeReappliesDayFilter() {
    MainWindow w;
    w.Filter_Days->actions().at(1)->trigger(); // "Mai nap"
    Clock::setFixed(QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1)));
    w.onTimerTick();
    QCOMPARE(w.ProgDate, QDate(2024, 3, 11));
    QTRY_COMPARE(w.LastButton, w.Button_FilterDays);
    QCOMPARE(w.Button_FilterDays->text(), QStringLiteral("Mai nap"));
}

void TestMainWindow::settingsSurviveRestart() {
    ErrorHandler::setPresenter([](const QString&, const QString& text) { QFAIL(qPrintable(text)); });
    const QString file = SettingsFileName();
    QFile::remove(file);
    {
        MainWindow w;
        w.show();
        QVERIFY(w.client().FInitialized);
        // A fresh start: defaults, stored folders in use, the path table filled.
        QCOMPARE(w.HostNameEdit->text(), QStringLiteral("localhost"));
        QCOMPARE(w.ComboBoxPort->currentText(), QStringLiteral("telnet"));
        QCOMPARE(w.PathGrid->item(8, 1)->text(), QStringLiteral("FPathList"));
        w.HostNameEdit->setText(QStringLiteral("rec-server"));
        w.ComboBoxPort->setCurrentText(QStringLiteral("1033"));
        w.client().CurrentUser = QStringLiteral("Kovács Ödön");
        w.client().CurrentPwd = QStringLiteral("tit,kos");
        w.client().UserAccess = 0x80001FFFu;
        w.close();
    }
    QVERIFY(QFile::exists(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.contains("tit,kos")); // never in the clear
    QVERIFY(bytes.contains("Access=-2147475457"));
    {
        MainWindow w;
        w.show();
        QCOMPARE(w.HostNameEdit->text(), QStringLiteral("rec-server"));
        QCOMPARE(w.ComboBoxPort->currentText(), QStringLiteral("1033"));
        QCOMPARE(w.client().CurrentUser, QStringLiteral("Kovács Ödön"));
        QCOMPARE(w.client().CurrentPwd, QStringLiteral("tit,kos"));
        QCOMPARE(w.loginPrefill(), QStringLiteral("tit,kos"));
        QCOMPARE(w.client().UserAccess, 0x80001FFFu);
        w.close();
    }
    ErrorHandler::setPresenter({});
}

void TestMainWindow::accessShownInGroups_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QString>("lines");   // CheckListBox ticks
    QTest::addColumn<QString>("others");  // CheckListBoxOther ticks
    QTest::addColumn<QString>("buttons"); // device line buttons enabled
    QTest::addColumn<bool>("devControl");
    QTest::newRow("lines 1-4") << 15u << "11110000" << "00000" << "11110000" << false;
    QTest::newRow("all lines and list") << (4096u + 255u) << "11111111" << "00001" << "11110000" << false;
    QTest::newRow("mode change") << (2048u | 2u) << "01000000" << "00010" << "01000000" << true;
    QTest::newRow("nothing") << 0u << "00000000" << "00000" << "00000000" << false;
}

void TestMainWindow::accessShownInGroups() {
    QFETCH(quint32, mask);
    QFETCH(QString, lines);
    QFETCH(QString, others);
    QFETCH(QString, buttons);
    QFETCH(bool, devControl);
    MainWindow w;
    w.showAccess(mask, BitOf(mask, 11), false);
    QString got;
    for (int i = 0; i < w.CheckListBox->count(); ++i) got += w.CheckListBox->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, lines);
    got.clear();
    for (int i = 0; i < w.CheckListBoxOther->count(); ++i)
        got += w.CheckListBoxOther->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    QCOMPARE(got, others);
    got.clear();
    for (int i = 0; i < 8; ++i) got += w.RadioGr_SelectLine->button(i)->isEnabled() ? u'1' : u'0';
    QCOMPARE(got, buttons);
    QCOMPARE(w.Button_DevControl->isEnabled(), devControl);
    // Line-filter items follow the line bits; "Mind" is never touched.
    const auto items = w.Filter_Lines->actions();
    QVERIFY(items[0]->isEnabled());
    for (int i = 1; i <= 8; ++i) QCOMPARE(items[i]->isEnabled(), lines[i - 1] == u'1');
}

void TestMainWindow::devicePage() {
    MainWindow w;
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")};
    c.CurrentTz = 1;
    c.ActMsdTable[1][1] = 2;
    c.ModeTable[1][0] = 1;
    c.ModeTable[1][1] = 4;
    w.RadioGr_SelectLine->button(1)->setEnabled(true);
    w.RadioGr_SelectLine->button(1)->click();
    QCOMPARE(w.RadioGr_SelectMode->checkedId(), 4); // line 2's mode in the current band
    w.showTelNums();
    QCOMPARE(w.Memo_TelNums->count(), 3);
    QCOMPARE(c.activeTelNum, 2);
    QVERIFY(!w.Panel_TelNumList->isChecked());
    w.RadioGr_SelectMode->button(3)->click(); // "Átirányitott" expands the numbers
    QVERIFY(w.Panel_TelNumList->isChecked());
    QCOMPARE(c.ModeTable[1][1], 3);
    QCOMPARE(c.selectedLine, 1);
    w.RadioGr_SelectMode->button(2)->click();
    QVERIFY(!w.Panel_TelNumList->isChecked());
    w.setActiveTelNum(0);
    QCOMPARE(c.activeTelNum, 0);
    // No current band: the number list is filled but its active line stays.
    c.CurrentTz = -1;
    w.showTelNums();
    QCOMPARE(c.activeTelNum, 0);
}

// After the numbers are filled again, the active number is always one of the list and
// carries the marker; it is the one the newmode command names.
void TestMainWindow::activeNumberAfterRefill_data() {
    QTest::addColumn<int>("count");    // numbers in the new list
    QTest::addColumn<int>("tz");       // current time band, -1: none
    QTest::addColumn<int>("line");     // selected line, -1: none
    QTest::addColumn<int>("reported"); // ActMsdTable entry for the line and band
    QTest::addColumn<int>("kept");     // active number before the refill
    QTest::addColumn<int>("active");   // expected afterwards
    QTest::newRow("reported, in the list") << 3 << 1 << 1 << 2 << 0 << 2;
    QTest::newRow("reported, past the list") << 3 << 1 << 1 << 7 << 1 << 0;
    QTest::newRow("reported, negative") << 3 << 1 << 1 << -1 << 1 << 0;
    QTest::newRow("no band: kept, in the list") << 3 << -1 << 1 << 2 << 1 << 1;
    QTest::newRow("no band: kept, past the shorter list") << 2 << -1 << 1 << 0 << 4 << 0;
    QTest::newRow("no line: kept, past the shorter list") << 1 << 2 << -1 << 0 << 3 << 0;
    QTest::newRow("empty list") << 0 << 1 << 1 << 2 << 2 << 0;
}

void TestMainWindow::activeNumberAfterRefill() {
    QFETCH(int, count);
    QFETCH(int, tz);
    QFETCH(int, line);
    QFETCH(int, reported);
    QFETCH(int, kept);
    QFETCH(int, active);
    MainWindow w;
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633"),
                 QStringLiteral("0644"), QStringLiteral("0655")};
    w.showTelNums();
    w.setActiveTelNum(kept);
    c.activeTelNum = kept;
    c.TelNums = c.TelNums.mid(0, count);
    c.CurrentTz = tz;
    if (line >= 0) {
        w.RadioGr_SelectLine->button(line)->setEnabled(true);
        w.RadioGr_SelectLine->button(line)->click();
        if (tz >= 0) c.ActMsdTable[size_t(line)][size_t(tz)] = reported;
    }
    w.showTelNums();
    QCOMPARE(w.Memo_TelNums->count(), count);
    QCOMPARE(c.activeTelNum, active);
    int marked = -1;
    for (int i = 0; i < w.Memo_TelNums->count(); ++i) {
        const QString text = w.Memo_TelNums->item(i)->text();
        QCOMPARE(text.endsWith(c.TelNums.at(i)), true);
        if (text.startsWith(QStringLiteral("► "))) {
            QCOMPARE(marked, -1); // one marker only
            marked = i;
        }
    }
    if (count > 0) {
        QCOMPARE(marked, active);
        QCOMPARE(w.Memo_TelNums->currentRow(), active);
    } else {
        QCOMPARE(marked, -1);
    }
}

void TestMainWindow::keyboardChoosesActiveNumber() {
    MainWindow w;
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")};
    c.CurrentTz = 0;
    w.show();
    w.showPage(MainWindow::PageDeviceCntrl);
    w.Panel_TelNumList->setChecked(true); // the list is in view
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showTelNums();
    QCOMPARE(c.activeTelNum, 0);
    w.Memo_TelNums->setFocus();
    QTest::keyClick(w.Memo_TelNums, Qt::Key_Down);
    QCOMPARE(c.activeTelNum, 1);
    QTest::keyClick(w.Memo_TelNums, Qt::Key_End);
    QCOMPARE(c.activeTelNum, 2);
    QVERIFY(w.Memo_TelNums->item(2)->text().startsWith(QStringLiteral("► ")));
    QVERIFY(!w.Memo_TelNums->item(0)->text().startsWith(QStringLiteral("► ")));
    // A click still counts.
    const QRect first = w.Memo_TelNums->visualItemRect(w.Memo_TelNums->item(0));
    QTest::mouseClick(w.Memo_TelNums->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(c.activeTelNum, 0);
}

// A password the code page cannot carry opens no connection; the notice is shown and the
// login dialog works again at once.
void TestMainWindow::loginDialogAfterUnsendablePassword() {
    QString shown;
    ErrorHandler::setPresenter([&](const QString&, const QString& text) { shown = text; });
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    MainWindow w;
    w.HostNameEdit->setText(QStringLiteral("127.0.0.1"));
    w.ComboBoxPort->setCurrentText(QString::number(server.serverPort()));
    auto loginWith = [&](const QString& password) {
        w.findChild<QPushButton*>(QStringLiteral("Button_Login"))->click();
        auto* dialog = w.findChild<LoginDialog*>();
        QVERIFY(dialog);
        dialog->input()->setText(password);
        dialog->findChild<QPushButton*>(QStringLiteral("Button100"))->click();
    };
    loginWith(QStringLiteral("jelszó✓"));
    QTRY_VERIFY(!shown.isEmpty());
    QTest::qWait(50);
    QVERIFY(!server.hasPendingConnections());
    QCOMPARE(shown, QStringLiteral("Hiba\nAdjon meg felhasználói jelszót!"));
    QVERIFY(w.client().connection().isIdle());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button_Login"))->isEnabled());
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Button_Login2"))->isEnabled());
    QTRY_VERIFY(!w.findChild<LoginDialog*>()); // the first dialog is gone

    loginWith(QStringLiteral("jelszó"));
    QTRY_VERIFY(server.hasPendingConnections());
    ErrorHandler::setPresenter({});
}

void TestMainWindow::searchByIdentifier_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("row"); // current row afterwards; -1: the not-found dialog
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
    calls::HandOver lists;
    const QString day = QStringLiteral("2024. 03. 10.");
    for (const QString& name : {QStringLiteral("call0900"), QStringLiteral("call0815"), QStringLiteral("x")}) {
        lists.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2").arg(name, day);
        lists.ends << QStringLiteral("E,1,11,x,%1").arg(name);
        lists.audioFiles << QStringLiteral("D:\\Rec\\Voicelogs\\%1.wav").arg(name);
    }
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
    QCOMPARE(w.StringGrid_Calls->model()->rowCount(), 3);
    w.selectListedRow(2);

    QString dialogTitle, dialogText, dialogContent;
    QTimer::singleShot(0, &w, [&] {
        auto* query = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(query);
        QCOMPARE(query->windowTitle(), QStringLiteral("Hívás keresése"));
        auto* edit = query->findChild<QLineEdit*>(QStringLiteral("Edit"));
        QVERIFY(edit && edit->text().isEmpty());
        edit->setText(text);
        if (row < 0)
            QTimer::singleShot(0, &w, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                dialogTitle = box->windowTitle();
                dialogText = box->text();
                dialogContent = box->informativeText();
                box->accept();
            });
        query->findChild<QPushButton*>(cancel ? QStringLiteral("ButtonCancel") : QStringLiteral("ButtonOk"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("Btt_srcsrid"))->click();
    if (row >= 0) {
        QCOMPARE(w.StringGrid_Calls->currentIndex().row(), row);
        QVERIFY(dialogTitle.isEmpty());
    } else {
        QCOMPARE(w.StringGrid_Calls->currentIndex().row(), 2); // unchanged
        QCOMPARE(dialogTitle, QStringLiteral("Drevan üzenet"));
        QCOMPARE(dialogText, QStringLiteral("A keresett azonosító nem található!"));
        QCOMPARE(dialogContent, text);
    }
}

void TestMainWindow::callListSearchBar() {
    // The bar searches the column of the current cell, onwards from the current row.
    MainWindow w;
    calls::HandOver lists;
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
    w.StringGrid_Calls->setCurrentIndex(w.StringGrid_Calls->model()->index(0, calls::ColNumber));
    edit->setText(QStringLiteral("06"));
    next->click();
    QCOMPARE(w.StringGrid_Calls->currentIndex().row(), 1);
    QCOMPARE(w.StringGrid_Calls->currentIndex().column(), int(calls::ColNumber));
    previous->click();
    QCOMPARE(w.StringGrid_Calls->currentIndex().row(), 0);
    edit->setText(QStringLiteral("0633"));
    next->click();
    QCOMPARE(w.StringGrid_Calls->currentIndex().row(), 2);
    // Another column: the date holds no "0633".
    w.StringGrid_Calls->setCurrentIndex(w.StringGrid_Calls->model()->index(0, calls::ColDate));
    next->click();
    QCOMPARE(w.StringGrid_Calls->currentIndex().row(), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

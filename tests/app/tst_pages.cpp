// Every page as a user meets it in a real window: what assistive tools read of each
// control, the keys, the call list's columns at the default size and wider, the device
// page's confirmation and its first line, the date-range panel, the progress panel.
#include "app/ui/MainWindow.h"

#include "FindChild.h"
#include "app/core/RecorderClient.h"
#include "app/ui/CallListPage.h"
#include "app/ui/DevicePage.h"
#include "app/ui/Dialogs.h"
#include "app/ui/FilterMenus.h"
#include "app/ui/InputQueryDialog.h"
#include "app/ui/PlayerPanel.h"
#include "calls/CallList.h"
#include "calls/ListBuilder.h"
#include "link/Commands.h"
#include "platform/Clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using namespace drevan;

namespace {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// The controls a user can reach on `root`, as shown now.
QList<QWidget*> controls(QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A table's headers are read as the table's own column and row names.
        if (!w->isVisible() || qobject_cast<QHeaderView*>(w)) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            out << w;
    }
    return out;
}

// Controls that say what they do on hover: buttons (but the choices of a group, whose
// caption is the whole story), text boxes, drop-downs and check boxes.
bool needsTooltip(QWidget* w) {
    if (qobject_cast<QAbstractItemView*>(w)) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->autoExclusive() || b->group()) return false; // radio choices
        if (w->inherits("QToolBoxButton")) return false;    // the navigation bar's panel captions
        if (w->inherits("QTableCornerButton")) return false;
        // A dialog's own buttons ("Bejelentkezés", "Mégsem") say all in their captions.
        if (qobject_cast<QDialog*>(w->window()) && qobject_cast<QPushButton*>(w)) return false;
    }
    return true;
}

QString describe(QWidget* w) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             w->parentWidget() ? w->parentWidget()->objectName() : QString());
}

void fill(MainWindow& w, int calls) {
    calls::HandOver lists;
    for (int i = 0; i < calls; ++i) {
        lists.starts << QStringLiteral("S,0,0,10:%1,T: 0630%2,x,2024. 03. 10.")
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .arg(1000000 + i);
        lists.ends << QStringLiteral("E,%1,1%2,x,call%3").arg(1 + i % 8).arg(1 + i % 4).arg(i);
    }
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    void cleanup() { Clock::clearFixed(); }
    void namesAndHints_data();
    void namesAndHints();
    void filterButtonsTellThemselvesApart();
    void callListColumns_data();
    void callListColumns();
    void shortcuts_data();
    void shortcuts();
    void spaceTypesInTextFields();
    void deviceFirstLineAndConfirmation();
    void dateRangePanel_data();
    void dateRangePanel();
    void dialogKeys_data();
    void dialogKeys();
    void progressPanelEmptyAfterFiltering_data();
    void progressPanelEmptyAfterFiltering();
};

// Every button, edit, list and check box on every page (and the navigation bar beside it)
// has a name for assistive tools, and every button, edit and check box a tooltip.
void TestPages::namesAndHints_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("panel");
    QTest::newRow("call list") << int(MainWindow::PageCallList) << 0;
    QTest::newRow("folders") << int(MainWindow::PageSettings) << 1;
    QTest::newRow("phone book") << int(MainWindow::PageTelBook) << 1;
    QTest::newRow("connection") << int(MainWindow::PageLanSetting) << 1;
    QTest::newRow("info") << int(MainWindow::PageInfo) << 1;
    QTest::newRow("device") << int(MainWindow::PageDeviceCntrl) << 1;
    QTest::newRow("lost calls") << int(MainWindow::PageLostCalls) << 0;
    QTest::newRow("statistics") << int(MainWindow::PageStats) << 0;
    QTest::newRow("login dialog") << -1 << 0;
}

void TestPages::namesAndHints() {
    QFETCH(int, page);
    QFETCH(int, panel);
    MainWindow w;
    fill(w, 3);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(panel);
    QWidget* root = &w;
    if (page >= 0) {
        w.showPage(MainWindow::Page(page));
        // The forwarding numbers in view too.
        child<QGroupBox>(w, "Panel_TelNumList")->setChecked(true);
    } else {
        w.showLoginDialog();
        root = w.findChild<LoginDialog*>();
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(root));
    }
    const QList<QWidget*> found = controls(root);
    QVERIFY(found.size() >= 3);
    QStringList unnamed, noTooltip;
    for (QWidget* c : found) {
        if (accessibleName(c).trimmed().isEmpty()) unnamed << describe(c);
        if (needsTooltip(c) && c->toolTip().trimmed().isEmpty()) noTooltip << describe(c);
    }
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(QStringLiteral("without a name: ") + unnamed.join(QStringLiteral(", "))));
    QVERIFY2(noTooltip.isEmpty(),
             qPrintable(QStringLiteral("without a tooltip: ") + noTooltip.join(QStringLiteral(", "))));
    if (page < 0) root->close();
}

// All five start as "Mind": the glyph, the hint and the name tell them apart, and the
// name follows the choice.
void TestPages::filterButtonsTellThemselvesApart() {
    MainWindow w;
    QSet<QString> hints, names;
    for (const char* name : {"Button_FilterDays", "Button_FilterType", "Button_FilterLine", "Button_FilterOp",
                             "Button_FilterDate"}) {
        auto* b = child<QToolButton>(w, QString::fromLatin1(name));
        QCOMPARE(b->text(), QStringLiteral("Mind"));
        QVERIFY(!b->icon().isNull());
        QVERIFY(!b->icon().pixmap(16, 16).isNull());
        hints << b->toolTip();
        names << accessibleName(b);
    }
    QCOMPARE(hints.size(), 5);
    QCOMPARE(names.size(), 5);
    auto* days = child<QToolButton>(w, "Button_FilterDays");
    QVERIFY(accessibleName(days).endsWith(QStringLiteral("Mind")));
    child<QMenu>(w, "FilterDaysMenu")->actions().at(1)->trigger();
    QCOMPARE(days->text(), QStringLiteral("Mai nap"));
    QCOMPARE(accessibleName(days), days->toolTip() + QStringLiteral(": Mai nap"));
}

// At the default size every shown column is in view without scrolling; the address
// takes what the window gives beyond that; a column the user widens stays as wide.
void TestPages::callListColumns_data() {
    QTest::addColumn<qreal>("fontScale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("larger font") << 1.25;
}

void TestPages::callListColumns() {
    QFETCH(qreal, fontScale);
    const QFont appFont = QApplication::font();
    QFont f = appFont;
    f.setPointSizeF(f.pointSizeF() * fontScale);
    QApplication::setFont(f);
    {
        MainWindow w;
        fill(w, 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* view = child<QTableView>(w, "StringGrid_Calls");
        QHeaderView* header = view->horizontalHeader();
        QTRY_VERIFY(view->viewport()->width() > 0);
        auto shownWidth = [&] {
            int sum = 0;
            for (int c = 0; c < header->count(); ++c)
                if (!view->isColumnHidden(c)) sum += view->columnWidth(c);
            return sum;
        };
        QVERIFY2(!view->horizontalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("%1 in %2").arg(shownWidth()).arg(view->viewport()->width())));
        QVERIFY2(shownWidth() <= view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(shownWidth()).arg(view->viewport()->width())));
        for (int c = calls::ColDate; c <= calls::ColPort; ++c)
            QVERIFY(view->columnWidth(c) >= 24);
        // Every date and direction is shown whole.
        QVERIFY(
            view->columnWidth(calls::ColDate) >
            view->fontMetrics().horizontalAdvance(w.client().callList().model()->text(0, calls::ColDate)));
        QVERIFY(view->columnWidth(calls::ColDirection) >
                view->fontMetrics().horizontalAdvance(QStringLiteral("Kimenö")));

        QList<int> before;
        for (int c = 0; c < header->count(); ++c)
            before << view->columnWidth(c);
        w.resize(w.width() + 300, w.height());
        QTRY_COMPARE(view->columnWidth(calls::ColAddress), before[calls::ColAddress] + 300);
        for (int c = 0; c < header->count(); ++c)
            if (c != calls::ColAddress) QCOMPARE(view->columnWidth(c), before[c]);
        QCOMPARE(header->sectionResizeMode(calls::ColName), QHeaderView::Interactive);

        // The user widens the name: it keeps that width, the address gives way.
        header->resizeSection(calls::ColName, before[calls::ColName] + 50);
        QCOMPARE(view->columnWidth(calls::ColName), before[calls::ColName] + 50);
        QTRY_COMPARE(view->columnWidth(calls::ColAddress), before[calls::ColAddress] + 250);
    }
    QApplication::setFont(appFont);
}

void TestPages::shortcuts_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("expected"); // a button clicked, or the edit that gets the focus
    QTest::newRow("F5 refreshes") << int(MainWindow::PageCallList) << QKeySequence(Qt::Key_F5)
                                  << QStringLiteral("Button_Reload");
    QTest::newRow("Ctrl+F: the call list's search bar")
        << int(MainWindow::PageCallList) << QKeySequence(QKeySequence::Find)
        << QStringLiteral("SearchBar_Calls");
    QTest::newRow("Ctrl+F: the phone book's search bar")
        << int(MainWindow::PageTelBook) << QKeySequence(QKeySequence::Find)
        << QStringLiteral("SearchBar_telbook");
    QTest::newRow("Ctrl+F: the lost calls' search bar")
        << int(MainWindow::PageLostCalls) << QKeySequence(QKeySequence::Find)
        << QStringLiteral("SearchBar_LostCalls");
    QTest::newRow("Ctrl+Shift+F: search by identifier")
        << int(MainWindow::PageCallList) << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)
        << QStringLiteral("Btt_srcsrid");
}

void TestPages::shortcuts() {
    QFETCH(int, page);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, expected);
    MainWindow w;
    fill(w, 3);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showPage(MainWindow::Page(page));
    child<QTableView>(w, "StringGrid_Calls")->setFocus();
    QApplication::setActiveWindow(&w);
    auto* button = w.findChild<QPushButton*>(expected);
    if (button) {
        button->setEnabled(true);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // A dialog the button opens is answered as soon as it shows.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start();
        QTest::keySequence(&w, keys);
        QTRY_COMPARE(clicked.count(), 1);
    } else {
        auto* edit = child<QWidget>(w, expected)->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
        QVERIFY(edit);
        QVERIFY(!edit->hasFocus());
        QTest::keySequence(&w, keys);
        QTRY_VERIFY(edit->hasFocus());
    }
}

// Space plays or stops on the list, but a text field takes it as a blank.
void TestPages::spaceTypesInTextFields() {
    MainWindow w;
    fill(w, 3);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    auto* edit = child<QWidget>(w, "SearchBar_Calls")->findChild<QLineEdit*>(QStringLiteral("SearchEdit"));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("a b"));
    QCOMPARE(edit->text(), QStringLiteral("a b"));
    QVERIFY(!w.playerPanel()->controller().isPlaying());
}

// The first line the user may see is chosen when the rights arrive, so that its mode
// and its active forwarding number show from the start; a sent mode change is
// confirmed on the status line.
void TestPages::deviceFirstLineAndConfirmation() {
    MainWindow w;
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622"), QStringLiteral("0633")};
    c.CurrentTz = 1;
    c.ActMsdTable[1][1] = 2; // line 2, band 2: the third number
    c.ModeTable[1][1] = 3;   // line 2 forwards in band 2
    w.showTelNums();
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectLine")->checkedId(), -1); // no line may be seen yet
    w.showAccess(0b1110, false, true);                                       // lines 2-4
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectLine")->checkedId(), 1);
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectMode")->checkedId(), 3);
    QVERIFY(child<QGroupBox>(w, "Panel_TelNumList")->isChecked());
    QCOMPARE(c.activeTelNum, 2);
    QVERIFY(child<QListWidget>(w, "Memo_TelNums")->item(2)->text().startsWith(QStringLiteral("► ")));
    // Rights that come again do not move the user's choice.
    child<QButtonGroup>(w, "RadioGr_SelectLine")->button(2)->click();
    w.showAccess(0b1110, false, true);
    QCOMPARE(child<QButtonGroup>(w, "RadioGr_SelectLine")->checkedId(), 2);

    child<QButtonGroup>(w, "RadioGr_SelectLine")->button(1)->click();
    Q_EMIT c.commandSent(int(link::CommandCode::NewMode));
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Üzemmód elküldve: Vonal 2, Átirányitott, 0633"));
    // Other commands are not confirmed there.
    w.statusBar()->clearMessage();
    Q_EMIT c.commandSent(int(link::CommandCode::GetList));
    QCOMPARE(w.statusBar()->currentMessage(), QString());
}

// The date-range panel opens from its button as a window of the program's own (assistive
// tools list windows, not menus), named, with the first date in focus; Enter sets the
// range wherever the focus is, Esc and "Bezár" close it without, and so does another
// window of the program taking over, as a click beside a menu does. A date's calendar
// keeps it open.
void TestPages::dateRangePanel_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("applied");
    QTest::newRow("Enter in the first date") << "enter from" << true;
    QTest::newRow("Enter in the second date") << "enter to" << true;
    QTest::newRow("Enter on Bezár") << "enter close" << true;
    QTest::newRow("Beállít") << "apply" << true;
    QTest::newRow("Esc") << "escape" << false;
    QTest::newRow("Bezár") << "close" << false;
    QTest::newRow("main window activated") << "outside" << false;
}

void TestPages::dateRangePanel() {
    QFETCH(QString, action);
    QFETCH(bool, applied);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    auto* panel = child<DateRangePopup>(w, "DatumFilterMenu");
    QSignalSpy spy(panel, &DateRangePopup::applyClicked);
    auto* button = child<QToolButton>(w, "Button_FilterDate");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(panel->isWindow());
    QCOMPARE(panel->windowHandle()->type(), Qt::Tool); // not Qt::Popup, which AT-SPI leaves out
    QCOMPARE(accessibleName(panel), QStringLiteral("Szűrés dátumtartományra"));
    QVERIFY(panel->geometry().left() >= button->mapToGlobal(QPoint(button->width(), 0)).x());
    QApplication::setActiveWindow(panel);
    QTRY_VERIFY(panel->DateFromSelector->hasFocus());

    // The calendar of a date is a pop-up of the panel's own.
    QDateEdit* from = panel->DateFromSelector;
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(from->width() - 6, from->height() / 2));
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(panel->isVisible());
    QCOMPARE(spy.count(), 0);

    if (action == QLatin1String("enter from")) {
        QTest::keyClick(panel->DateFromSelector, Qt::Key_Return);
    } else if (action == QLatin1String("enter to")) {
        panel->DatetoSelector->setFocus();
        QTest::keyClick(panel->DatetoSelector, Qt::Key_Enter);
    } else if (action == QLatin1String("enter close")) {
        panel->closeButton->setFocus();
        QTest::keyClick(panel->closeButton, Qt::Key_Return);
    } else if (action == QLatin1String("apply")) {
        panel->applyButton->click();
    } else if (action == QLatin1String("escape")) {
        QTest::keyClick(panel->DateFromSelector, Qt::Key_Escape);
    } else if (action == QLatin1String("close")) {
        panel->closeButton->click();
    } else {
        QApplication::setActiveWindow(&w);
    }
    QTRY_VERIFY(!panel->isVisible());
    QCOMPARE(spy.count(), applied ? 1 : 0);
    QCOMPARE(button->text(), applied ? QStringLiteral("Szűrve") : QStringLiteral("Mind"));
}

// Enter takes a dialog's main answer, Esc its way out, in every dialog the window opens.
void TestPages::dialogKeys_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("login, Enter logs in") << "login" << int(Qt::Key_Return) << "login jelszó";
    QTest::newRow("login, Esc cancels") << "login" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("connection error, Enter closes") << "error" << int(Qt::Key_Return) << "off-line";
    QTest::newRow("connection error, Esc closes") << "error" << int(Qt::Key_Escape) << "off-line";
    QTest::newRow("notice, Enter closes") << "notice" << int(Qt::Key_Return) << "closed";
    QTest::newRow("notice, Esc closes") << "notice" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("search, Enter searches") << "query" << int(Qt::Key_Return) << "search 0815";
    QTest::newRow("search, Esc cancels") << "query" << int(Qt::Key_Escape) << "closed";
}

void TestPages::dialogKeys() {
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    MainWindow w;
    QString got = QStringLiteral("open");
    if (dialog == QLatin1String("query")) {
        QTimer::singleShot(0, &w, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("Edit"));
            QTest::keyClicks(edit, QStringLiteral("0815"));
            QTest::keyClick(edit, Qt::Key(key));
        });
        QString value;
        got = InputQueryDialog(QStringLiteral("Hívás keresése"),
                               QStringLiteral("Adja meg a hívás azonosítóját:"), value, &w)
                  ? QStringLiteral("search ") + value
                  : QStringLiteral("closed");
        QCOMPARE(got, outcome);
        return;
    }
    QDialog* d = nullptr;
    QWidget* focus = nullptr;
    if (dialog == QLatin1String("login")) {
        auto* login = new LoginDialog(QStringLiteral("jelszó"), false, &w);
        connect(login, &LoginDialog::loginClicked, &w,
                [&](const QString& p, bool) { got = QStringLiteral("login ") + p; });
        focus = login->input();
        d = login;
    } else if (dialog == QLatin1String("error")) {
        auto* error = new ConnectionErrorDialog(&w);
        connect(error, &ConnectionErrorDialog::finishedClosing, &w,
                [&] { got = QStringLiteral("off-line"); });
        d = error;
    } else {
        w.showNotice({QStringLiteral("Hálózati kapcsolat"), QStringLiteral("Elutasított bejelentkezés!"),
                      QString(), QString(), 0});
        d = w.noticeWindow();
    }
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QApplication::setActiveWindow(d);
    QTest::keyClick(focus ? focus : (d->focusWidget() ? d->focusWidget() : d), Qt::Key(key));
    if (got == QLatin1String("open") && !d->isVisible()) got = QStringLiteral("closed");
    QCOMPARE(got, outcome);
    QVERIFY(!d->isVisible());
}

// The status bar's progress panel fills while the list is filtered and is empty again
// once the filtering is done and nothing plays: a full bar would read as a step still
// under way.
void TestPages::progressPanelEmptyAfterFiltering_data() {
    QTest::addColumn<int>("dayItem"); // -1: the list's own first filtering after its build
    QTest::newRow("list built") << -1;
    QTest::newRow("day filter chosen") << 1;
    QTest::newRow("back to all days") << 0;
}

void TestPages::progressPanelEmptyAfterFiltering() {
    QFETCH(int, dayItem);
    MainWindow w;
    auto* bar = child<QProgressBar>(w, "StatusPanel5");
    int fullest = -1;
    connect(&w.client().callList(), &calls::CallList::filterProgress, &w,
            [&] { fullest = std::max(fullest, bar->value()); });
    fill(w, 40);
    if (dayItem >= 0) {
        QCOMPARE(bar->value(), 0);
        fullest = -1;
        child<QMenu>(w, "FilterDaysMenu")->actions().at(1)->trigger();
        if (dayItem == 0) child<QMenu>(w, "FilterDaysMenu")->actions().at(0)->trigger();
    }
    QCOMPARE(fullest, 100);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"

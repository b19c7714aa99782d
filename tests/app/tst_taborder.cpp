// Tab and Shift+Tab as a keyboard user meets them, on every page and in every dialog:
// the stops come in the order the eye reads the window (top to bottom, left to right
// within a row; the navigation bar before the page beside it), every enabled control is
// one of them, and Tab comes back round to where it started, so that no control keeps
// the focus (a grid's Tab leaves it, the arrows move within).
#include "app/ui/MainWindow.h"

#include "FindChild.h"
#include "app/core/RecorderClient.h"
#include "app/ui/Dialogs.h"
#include "app/ui/FilterMenus.h"
#include "app/ui/InputQueryDialog.h"
#include "calls/ListBuilder.h"
#include "platform/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

using namespace drevan;

namespace {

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

// A stop's name: its object name; a navigation panel's caption by its text.
QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("<no focus>");
    if (w->inherits("QToolBoxButton"))
        return QStringLiteral("caption ") + static_cast<const QAbstractButton*>(w)->text();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The controls of `window` that Tab should stop at now: shown, enabled, taking focus by
// Tab. Parts of a control are left out (a spin box's or combo box's field, a view's
// editor), and so are the choices of a radio group but the checked one, which arrows
// move between.
QSet<QWidget*> tabControls(QWidget* window) {
    QSet<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)) continue;
        if (parent && qobject_cast<const QAbstractItemView*>(parent->parentWidget())) continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && !radio->isChecked()) continue;
        found << w;
    }
    return found;
}

// Presses `key` until the focus is back on `start` (at most `limit` times): the stops in
// the order met, `start` first. A control may take a few presses for itself before the
// focus leaves it (a date field steps through its day, month and year).
QList<QWidget*> walk(QWidget* start, Qt::Key key, int limit) {
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops{start};
    QWidget* last = start;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(last, key);
        QWidget* focus = QApplication::focusWidget();
        if (focus == last) continue;
        last = focus;
        if (!focus || focus == start) break;
        stops << focus;
    }
    return stops;
}

// `a` before `b` in reading order, judged where the two part: the children of their
// closest common ancestor that hold them (a container before its contents).
QString readingOrderFault(QWidget* a, QWidget* b) {
    if (a->isAncestorOf(b)) return {};
    QWidget* common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    if (!common) return QStringLiteral("%1 and %2 are in different windows").arg(nameOf(a), nameOf(b));
    auto holder = [common](QWidget* w) {
        while (w->parentWidget() != common)
            w = w->parentWidget();
        return w;
    };
    const QRect ra = holder(a)->geometry();
    const QRect rb = holder(b)->geometry();
    const bool below = rb.top() >= ra.bottom() - 2;
    const bool sameRow = rb.top() <= ra.bottom() && ra.top() <= rb.bottom();
    const bool rightOf = rb.left() >= ra.right() - 2;
    if (below || (sameRow && rightOf)) return {};
    return QStringLiteral("%1 %2 comes before %3 %4")
        .arg(nameOf(a),
             QStringLiteral("(%1,%2 %3x%4)").arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height()),
             nameOf(b),
             QStringLiteral("(%1,%2 %3x%4)").arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height()));
}

QStringList names(const QList<QWidget*>& widgets) {
    QStringList out;
    for (const QWidget* w : widgets)
        out << nameOf(w);
    return out;
}

// Tab from the first expected stop goes through `expected` and back to it; Shift+Tab the
// other way round; no enabled control is left out; each step goes on in reading order.
void checkTabCycle(QWidget* window, const QStringList& expected) {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QSet<QWidget*> controls = tabControls(window);
    QWidget* first = nullptr;
    for (QWidget* c : controls)
        if (nameOf(c) == expected.value(0)) first = c;
    QVERIFY2(first, qPrintable(QStringLiteral("no stop named %1").arg(expected.value(0))));

    const int limit = 4 * int(controls.size()) + 10;
    const QList<QWidget*> forward = walk(first, Qt::Key_Tab, limit);
    QCOMPARE(names(forward), expected);
    QVERIFY2(QApplication::focusWidget() == first, "Tab never came back to the first stop");
    const QList<QWidget*> backward = walk(first, Qt::Key_Backtab, limit);
    QList<QWidget*> reversed{forward.first()};
    for (qsizetype i = forward.size() - 1; i > 0; --i)
        reversed << forward[i];
    QCOMPARE(names(backward), names(reversed));

    QStringList missed;
    for (QWidget* c : controls)
        if (!forward.contains(c)) missed << nameOf(c);
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("never reached: ") + missed.join(QStringLiteral(", "))));

    for (qsizetype i = 1; i < forward.size(); ++i) {
        const QString fault = readingOrderFault(forward[i - 1], forward[i]);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

const QStringList kCallListPanel{QStringLiteral("caption Híváslista"),
                                 QStringLiteral("btPlay"),
                                 QStringLiteral("btStop"),
                                 QStringLiteral("btStep"),
                                 QStringLiteral("btBack"),
                                 QStringLiteral("Button_Savefile")};
const QStringList kFilterButtons{QStringLiteral("Button_FilterDays"), QStringLiteral("Button_FilterType"),
                                 QStringLiteral("Button_FilterLine"), QStringLiteral("Button_FilterOp"),
                                 QStringLiteral("Button_FilterDate")};
const QStringList kSettingsPanel{QStringLiteral("caption Híváslista"), QStringLiteral("caption Beállítás"),
                                 QStringLiteral("AdvGlowButton3"),     QStringLiteral("AdvGlowButton1"),
                                 QStringLiteral("Button_telbook"),     QStringLiteral("Button_DevControl")};
const QStringList kSearchBar{QStringLiteral("SearchEdit"), QStringLiteral("SearchNext"),
                             QStringLiteral("SearchPrevious")};

} // namespace

class TestTabOrder : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0))); }
    void cleanup() { Clock::clearFixed(); }
    void pages_data();
    void pages();
    void dialogs_data();
    void dialogs();
    void searchDialog();
    void gridsLetTabGo_data();
    void gridsLetTabGo();
    void bookEditorLetsTabGo();
    void captionsOpenTheirPanels_data();
    void captionsOpenTheirPanels();
};

// Each page with the navigation panel that leads to it; every control that can be on is
// on (rights given, the reply display and the forwarding numbers shown, the player's
// buttons as if each had its turn).
void TestTabOrder::pages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("call list")
        << int(MainWindow::PageCallList) << 0
        << kCallListPanel + kFilterButtons +
               QStringList{QStringLiteral("Button_Stats"),   QStringLiteral("caption Beállítás"),
                           QStringLiteral("Button_Login"),   QStringLiteral("Button_Reload"),
                           QStringLiteral("AdvGlowButton4"), QStringLiteral("Button_GoLostCall"),
                           QStringLiteral("Btt_srcsrid"),    QStringLiteral("Button_Excel"),
                           QStringLiteral("Button_Word"),    QStringLiteral("StringGrid_Calls")} +
               kSearchBar;
    QTest::newRow("lost calls") << int(MainWindow::PageLostCalls) << 0
                                << kCallListPanel +
                                       QStringList{QStringLiteral("Button_Stats"),
                                                   QStringLiteral("caption Beállítás"),
                                                   QStringLiteral("StringGrid_LostCalls")} +
                                       kSearchBar + QStringList{QStringLiteral("Button_GotoCallist")};
    QTest::newRow("statistics") << int(MainWindow::PageStats) << 0
                                << kCallListPanel + QStringList{QStringLiteral("Button_Stats"),
                                                                QStringLiteral("caption Beállítás"),
                                                                QStringLiteral("StatsScroll"),
                                                                QStringLiteral("StatsDays"),
                                                                QStringLiteral("StatsLines"),
                                                                QStringLiteral("Button_StatsSave")};
    QTest::newRow("settings overview") << int(MainWindow::PageInfo) << 1 << kSettingsPanel;
    QTest::newRow("folders") << int(MainWindow::PageSettings) << 1
                             << kSettingsPanel + QStringList{QStringLiteral("Edit_xls"),
                                                             QStringLiteral("Btt_dirxls"),
                                                             QStringLiteral("CheckBox_XLSopen"),
                                                             QStringLiteral("Edit_doc"),
                                                             QStringLiteral("Btt_dirdoc"),
                                                             QStringLiteral("CheckBox_DOCopen"),
                                                             QStringLiteral("PathGrid")};
    QTest::newRow("system") << int(MainWindow::PageLanSetting) << 1
                            << kSettingsPanel +
                                   QStringList{
                                       QStringLiteral("Button_Login2"),     QStringLiteral("AdvGlowButton6"),
                                       QStringLiteral("HostNameEdit"),      QStringLiteral("ComboBoxPort"),
                                       QStringLiteral("StringGridAccount"), QStringLiteral("CheckListBox"),
                                       QStringLiteral("CheckListBoxOther"), QStringLiteral("DisplayMemo")};
    QTest::newRow("phone book") << int(MainWindow::PageTelBook) << 1
                                << kSettingsPanel + QStringList{QStringLiteral("StringGrid_telbook")} +
                                       kSearchBar + QStringList{QStringLiteral("Button_GotoCallList")};
    QTest::newRow("device") << int(MainWindow::PageDeviceCntrl) << 1
                            << kSettingsPanel + QStringList{QStringLiteral("Button_SendCommand"),
                                                            QStringLiteral("RadioGr_SelectMode1"),
                                                            QStringLiteral("RadioGr_SelectLine0"),
                                                            QStringLiteral("Panel_TelNumList"),
                                                            QStringLiteral("Memo_TelNums")};
}

void TestTabOrder::pages() {
    QFETCH(int, page);
    QFETCH(int, panel);
    QFETCH(QStringList, expected);
    MainWindow w;
    fill(w, 3);
    RecorderClient& c = w.client();
    c.TelNums = {QStringLiteral("0611"), QStringLiteral("0622")};
    c.ModeTable[0][0] = 1; // line 1 in "Normál"
    w.showTelNums();
    w.showAccess(0xFFFFFFFFu, true, true);
    w.setDisplayVisible(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(panel);
    w.showPage(MainWindow::Page(page));
    child<QGroupBox>(w, "Panel_TelNumList")->setChecked(true);
    // A call chosen first, so that the grid taking the focus changes no player state.
    auto* calls = child<QTableView>(w, "StringGrid_Calls");
    calls->setCurrentIndex(calls->model()->index(0, calls::ColDate));
    for (const char* name : {"btPlay", "btStop", "btStep", "btBack"})
        child<QToolButton>(w, QString::fromLatin1(name))->setEnabled(true);
    checkTabCycle(&w, expected);
}

void TestTabOrder::dialogs_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("login") << "login"
                           << QStringList{QStringLiteral("Input"), QStringLiteral("Verification"),
                                          QStringLiteral("Button100"), QStringLiteral("Button101")};
    QTest::newRow("date range") << "dates"
                                << QStringList{QStringLiteral("DateFromSelector"),
                                               QStringLiteral("DatetoSelector"),
                                               QStringLiteral("ButtonClose"), QStringLiteral("ButtonApply")};
}

void TestTabOrder::dialogs() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, expected);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* d = nullptr;
    if (dialog == QLatin1String("login")) {
        d = new LoginDialog(QStringLiteral("x"), true, &w);
        d->show();
    } else {
        auto* dates = child<DateRangePopup>(w, "DatumFilterMenu");
        dates->popup(QPoint(10, 10));
        d = dates;
    }
    QVERIFY(QTest::qWaitForWindowExposed(d));
    checkTabCycle(d, expected);
}

// The search by identifier runs its own modal loop: the walk happens inside it.
void TestTabOrder::searchDialog() {
    MainWindow w;
    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        checkTabCycle(modal,
                      {QStringLiteral("Edit"), QStringLiteral("ButtonOk"), QStringLiteral("ButtonCancel")});
        checked = true;
        modal->close();
    });
    QString value;
    InputQueryDialog(QStringLiteral("Hívás keresése"), QStringLiteral("Adja meg a hívás azonosítóját:"),
                     value, &w);
    QVERIFY(checked);
}

// In a grid the arrows move between cells and Tab goes on to the next control: a
// keyboard user is never kept going round the cells.
void TestTabOrder::gridsLetTabGo_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("next");
    QTest::newRow("call list") << int(MainWindow::PageCallList) << 0 << "StringGrid_Calls"
                               << "SearchEdit";
    QTest::newRow("lost calls") << int(MainWindow::PageLostCalls) << 0 << "StringGrid_LostCalls"
                                << "SearchEdit";
    QTest::newRow("phone book") << int(MainWindow::PageTelBook) << 1 << "StringGrid_telbook"
                                << "SearchEdit";
    QTest::newRow("paths") << int(MainWindow::PageSettings) << 1 << "PathGrid"
                           << "caption Híváslista";
    QTest::newRow("account") << int(MainWindow::PageLanSetting) << 1 << "StringGridAccount"
                             << "CheckListBox";
}

void TestTabOrder::gridsLetTabGo() {
    QFETCH(int, page);
    QFETCH(int, panel);
    QFETCH(QString, grid);
    QFETCH(QString, next);
    MainWindow w;
    fill(w, 5);
    w.client().phoneBook().insertNumberAtTop(QStringLiteral("06301234567"));
    w.client().lostCalls().loadBytes("2024.03.09;9:00;0611\n2024.03.10;10:00;0622\n");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(panel);
    w.showPage(MainWindow::Page(page));
    QApplication::setActiveWindow(&w);
    auto* view = child<QTableView>(w, grid);
    QTRY_VERIFY(view->model()->rowCount() > 1);
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down); // the arrows move within the grid
    QCOMPARE(view->currentIndex().row(), 1);
    QVERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(nameOf(QApplication::focusWidget()), next);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), view);
}

// Tab while a phone-book cell is being typed in keeps what was typed and moves on to
// the search bar, as it does from the grid itself.
void TestTabOrder::bookEditorLetsTabGo() {
    MainWindow w;
    w.client().phoneBook().insertNumberAtTop(QStringLiteral("06301234567"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    child<QToolBox>(w, "AdvNavBar")->setCurrentIndex(1);
    w.showPage(MainWindow::PageTelBook);
    QApplication::setActiveWindow(&w);
    auto* view = child<QTableView>(w, "StringGrid_telbook");
    QTRY_VERIFY(view->model()->rowCount() > 0);
    view->setFocus();
    const QModelIndex name = view->model()->index(0, 1);
    view->setCurrentIndex(name);
    view->edit(name);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Kiss Bela"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("SearchEdit"));
    QCOMPARE(view->model()->data(name).toString(), QStringLiteral("Kiss Bela"));
}

// A panel caption reached with Tab opens its panel with Space, as a click does.
void TestTabOrder::captionsOpenTheirPanels_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("page");
    QTest::newRow("Beállítás") << "Beállítás" << 1 << int(MainWindow::PageInfo);
    QTest::newRow("Híváslista") << "Híváslista" << 0 << int(MainWindow::PageCallList);
}

void TestTabOrder::captionsOpenTheirPanels() {
    QFETCH(QString, caption);
    QFETCH(int, panel);
    QFETCH(int, page);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    auto* bar = child<QToolBox>(w, "AdvNavBar");
    bar->setCurrentIndex(1 - panel);
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (b->inherits("QToolBoxButton") && b->text() == caption) button = b;
    QVERIFY(button);
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(bar->currentIndex(), panel);
    QCOMPARE(child<QStackedWidget>(w, "AdvOfficePager")->currentIndex(), page);
}

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"

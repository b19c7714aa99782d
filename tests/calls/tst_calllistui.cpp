/*
 * Drives the call list's widgets directly, without showing them: the progress window used while a
 * list is built, the table view set up over a CallList's model, and the delegate that colours its
 * rows. The two list tests build a CallList from hand-written start and end lines, pass its model
 * to setupCallListView, and then check what the view and delegate read back from that model.
 */
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "calls/ui/BuildProgressWindow.h"
#include "calls/ui/CallListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

using namespace drevan::calls;

class TestCallListUi : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void progressWindow();
    void viewFollowsModel();
    void rowsWithoutRecordingInRed();
};

void TestCallListUi::progressWindow() {
    BuildProgressWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kérem várjon..."));
    QCOMPARE(w.size(), QSize(200, 200));
    QVERIFY(!w.isModal());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w.findChild<QLabel*>("Message")->text(), QStringLiteral("Adatbetöltés"));
    auto* bar = w.findChild<QProgressBar*>("Progress");
    // The bar sits 8 pixels in from each side and 114 above the bottom of the 200 by 200 window,
    // so x is 8, y is 86, the width is 184 and the height is 16.
    QCOMPARE(bar->geometry(), QRect(8, 200 - 114, 200 - 16, 16));
    w.setRange(6);
    w.setValue(3);
    QCOMPARE(bar->maximum(), 6);
    QCOMPARE(bar->value(), 3);
    // The four line labels stand 20 pixels apart from 106 down, below the bar that ends at 86 + 16
    // = 102.
    const int tops[4] = {106, 126, 146, 166};
    for (int i = 0; i < 4; ++i) {
        auto* l = w.findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
        QVERIFY(l);
        QCOMPARE(l->pos(), QPoint(10, tops[i]));
    }
    w.setLine(2, BuildProgress::listedText(4));
    QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QStringLiteral("Listázva: 4"));
    // Index 7 is beyond the four labels and nothing is checked after it, so the test only requires
    // that the call returns.
    w.setLine(7, QStringLiteral("ignored"));
}

void TestCallListUi::viewFollowsModel() {
    CallList list;
    HandOver h;
    // Rows i = 0, 1, 2 get numbers 060, 061, 062 on 1, 2 and 3 March, and the end lines give them
    // ports 3, 2, 1, so sorting by port and sorting by date put opposite rows first.
    for (int i = 0; i < 3; ++i) {
        h.starts
            << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2").arg(i).arg(formatCallDate(QDate(2024, 3, 1 + i)));
        h.ends << QStringLiteral("E,%1,11,x,n%2").arg(3 - i).arg(i);
    }
    // An all-ones value stands where the command-line tests pass their --access mask, so every bit
    // is set.
    list.buildCallList(std::move(h), 0xFFFFFFFFu, false);
    QTableView view;
    setupCallListView(&view, list.model());
    QVERIFY(view.isColumnHidden(ColFile));
    QCOMPARE(view.columnWidth(ColAddress), 218);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QHeaderView* header = view.horizontalHeader();
    // A fresh view already shows the date column sorted newest first, before any click.
    QCOMPARE(header->sortIndicatorSection(), int(ColDate));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // A header click sorts through the model.
    header->setSortIndicator(ColPort, Qt::AscendingOrder);
    QCOMPARE(list.model()->sortColumn(), int(ColPort));
    // Ascending by port puts the i = 2 row, port 1, at the top.
    QCOMPARE(list.model()->text(0, ColPort), QStringLiteral("1"));
    // The row indicator sorts nothing.
    header->setSortIndicator(ColIndicator, Qt::DescendingOrder);
    QCOMPARE(header->sortIndicatorSection(), int(ColPort));
    // The filters sort by date again, and the indicator shows it.
    list.filterActivate();
    QCOMPARE(header->sortIndicatorSection(), int(ColDate));
    // filterActivate sorts by date ascending, so the oldest row, number 060 from 1 March, comes
    // first.
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(list.model()->text(0, ColNumber), QStringLiteral("060"));
}

// The model says which rows have no recording; the view's delegate paints exactly those
// red, in every column, and leaves the others in the view's own colour.
void TestCallListUi::rowsWithoutRecordingInRed() {
    CallList list;
    HandOver h;
    for (int i = 0; i < 4; ++i) {
        h.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2").arg(i).arg(formatCallDate(QDate(2024, 3, 1)));
        h.ends << QStringLiteral("E,%1,11,x,call%2").arg(i + 1).arg(i);
        // Only the even rows, call0 and call2, get a recording; call1 and call3 are the two rows
        // expected in red.
        if (i % 2 == 0) h.audioFiles << QStringLiteral("D:\\Rec\\call%1.wav").arg(i);
    }
    list.buildCallList(std::move(h), 0xFFFFFFFFu, false);
    QTableView view;
    setupCallListView(&view, list.model());
    auto* delegate = qobject_cast<CallRowDelegate*>(view.itemDelegate());
    QVERIFY(delegate);
    const CallListModel* m = list.model();
    QCOMPARE(m->rowCount(), 4);
    // The plain colour comes from the view's palette and must differ from red, or the check below
    // could not tell the two cases apart.
    const QColor plain = view.palette().color(QPalette::Text);
    QVERIFY(plain != QColor(Qt::red));
    int red = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        // A row counts as having no recording when its file column text is empty.
        const bool missing = m->text(r, ColFile).isEmpty();
        red += missing;
        for (const int c : {int(ColDate), int(ColNumber), int(ColPort)}) {
            QStyleOptionViewItem option;
            option.palette = view.palette();
            // The delegate sets the text colour in initStyleOption, so the test reads it from the
            // option instead of painting.
            delegate->initStyleOption(&option, m->index(r, c));
            QCOMPARE(option.palette.color(QPalette::Text), missing ? QColor(Qt::red) : plain);
        }
    }
    QCOMPARE(red, 2);
}

QTEST_MAIN(TestCallListUi)
#include "tst_calllistui.moc"

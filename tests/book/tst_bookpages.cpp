// The phone-book and lost-calls pages, driven by object name as a user would drive them.
#include "book/BookModels.h"
#include "book/LostCalls.h"
#include "book/PhoneBook.h"
#include "book/ui/BookPages.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace drevan::book;

namespace {
// findChildren searches recursively, so labels in nested layouts and containers are included too.
QStringList labelTexts(QWidget* w) {
    QStringList out;
    for (auto* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}
// Types into the current cell as a user does: the first key opens the editor, the rest
// go to the editor.
QWidget* typeIntoGrid(GridTableView* view, const QString& ascii) {
    // The first character goes in as a key press to open the editor; toLatin1 means only ASCII
    // text is typed as intended, and ascii must not be empty.
    QTest::keyClick(view, ascii[0].toLatin1());
    // The open editor is found through indexWidget; if none opened, the rest of the text is not
    // typed and null is returned for the caller to check.
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (editor) QTest::keyClicks(editor, ascii.mid(1));
    return editor;
}

QStringList buttonTexts(QWidget* w) {
    QStringList out;
    for (auto* b : w->findChildren<QPushButton*>())
        out << b->text();
    return out;
}
} // namespace

class TestBookPages : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void telBookLooks();
    void enterMovesOn();
    void enterInAnEditor_data();
    void enterInAnEditor();
    void noRowInsertOrDelete();
    void showClearsChangedAndBackCommits();
    void programUseCommitsOpenEdit();
    void columnsResize();
    void telBookSearch();
    void lostCallsLooks();
    void lostCallsSortAndSearch();
};

// The object names, tooltip and Hungarian texts are compared exactly, so any change to them fails
// this test; the column 0 width of 103 is in pixels.
void TestBookPages::telBookLooks() {
    PhoneBook book;
    PhoneBookModel model(&book);
    TelBookPage page(&model);
    QCOMPARE(page.objectName(), QStringLiteral("Page_TelBook"));
    QVERIFY(page.findChild<QTableView*>(QStringLiteral("StringGrid_telbook")));
    auto* back = page.findChild<QPushButton*>(QStringLiteral("Button_GotoCallList"));
    QVERIFY(back);
    QCOMPARE(back->toolTip(), QStringLiteral("Vissza"));
    const QStringList labels = labelTexts(&page);
    QVERIFY(labels.contains(QStringLiteral("Telefonkönyv")));
    QVERIFY(
        labels.contains(QStringLiteral("a híváslistában található  telefonszámokhoz  adhat nevet és címet")));
    const QStringList buttons = buttonTexts(&page);
    QVERIFY(buttons.contains(QStringLiteral("Következö")));
    QVERIFY(buttons.contains(QStringLiteral("Elözö")));
    QCOMPARE(page.grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Cím"));
    QCOMPARE(page.grid()->columnWidth(0), 103);
}

void TestBookPages::enterMovesOn() {
    PhoneBook book;
    book.insertNumberAtTop(QStringLiteral("1"));
    PhoneBookModel model(&book);
    // The model picks up rows from the book later (see the QTRY_COMPARE in
    // programUseCommitsOpenEdit); flushing makes the new row visible before the page is built.
    model.flushPendingRows();
    TelBookPage page(&model);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    GridTableView* view = page.grid();
    view->setFocus();
    // Column 2 is the last column, so Return without an editor wraps to column 0 of the next row.
    view->setCurrentIndex(model.index(0, 2));
    QTest::keyClick(view, Qt::Key_Return); // not editing: the next cell, wrapping to the next row
    QCOMPARE(view->currentIndex(), model.index(1, 0));
    // Typing opens the editor; Enter commits and moves on to the next cell's editor.
    QWidget* editor = typeIntoGrid(view, QStringLiteral("Kiss"));
    QVERIFY(editor && view->isEditing());
    QTest::keyClick(editor, Qt::Key_Return);
    // Model cell (1, 0) is book cell(1, 2): the book takes the column first, and both indices are
    // one larger than the model's.
    QCOMPARE(book.cell(1, 2), QStringLiteral("Kiss"));
    QCOMPARE(view->currentIndex(), model.index(1, 1));
    QVERIFY(book.TBookChanged());
}

// Enter in an open editor commits it; inside a row the next cell opens for typing, after
// the last column the cursor goes to the next row's number without opening it, so that
// the next keystroke does not overwrite a number the user never meant to touch.
void TestBookPages::enterInAnEditor_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("nextRow");
    QTest::addColumn<int>("nextColumn");
    QTest::addColumn<bool>("nextOpen");
    QTest::newRow("number: the name opens") << 0 << 0 << 0 << 1 << true;
    QTest::newRow("name: the address opens") << 1 << 0 << 0 << 2 << true;
    QTest::newRow("address: the next row's number, closed") << 2 << 0 << 1 << 0 << false;
    QTest::newRow("address of the last row: stays, closed") << 2 << -1 << -1 << 2 << false;
}

void TestBookPages::enterInAnEditor() {
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, nextRow);
    QFETCH(int, nextColumn);
    QFETCH(bool, nextOpen);
    PhoneBook book;
    book.insertNumberAtTop(QStringLiteral("0611"));
    book.insertNumberAtTop(QStringLiteral("0622"));
    PhoneBookModel model(&book);
    model.flushPendingRows();
    TelBookPage page(&model);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    GridTableView* view = page.grid();
    const int rows = model.rowCount();
    // With the two inserted numbers, "0622" is on top at row 0 and "0611" below it at row 1.
    if (row < 0) row = rows - 1; // -1: the last row
    if (nextRow < 0) nextRow = rows - 1;
    view->setFocus();
    view->setCurrentIndex(model.index(row, column));
    QWidget* editor = typeIntoGrid(view, QStringLiteral("Xy"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(book.cell(column + 1, row + 1), QStringLiteral("Xy")); // cell(column, row)
    QCOMPARE(view->currentIndex(), model.index(nextRow, nextColumn));
    QCOMPARE(view->isEditing(), nextOpen);
    auto* open = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    QCOMPARE(open != nullptr, nextOpen);
    // Only the address row moves the cursor to another row, and that row's number must still read
    // "0611" because its editor was not opened.
    if (nextRow != row) QCOMPARE(book.cell(1, nextRow + 1), QStringLiteral("0611")); // untouched
}

void TestBookPages::noRowInsertOrDelete() {
    PhoneBook book;
    book.insertNumberAtTop(QStringLiteral("1"));
    PhoneBookModel model(&book);
    model.flushPendingRows();
    TelBookPage page(&model);
    page.show();
    page.grid()->setFocus();
    page.grid()->setCurrentIndex(model.index(0, 0));
    // Insert, Delete, two Down presses and Ctrl+Delete must neither add nor remove rows; Down on
    // the last row must not append one.
    for (auto key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Down, Qt::Key_Down})
        QTest::keyClick(page.grid(), key);
    QTest::keyClick(page.grid(), Qt::Key_Delete, Qt::ControlModifier);
    // The book keeps three rows while the model shows two, the same counts as before the keys were
    // pressed.
    QCOMPARE(book.rowCount(), 3);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(page.grid()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestBookPages::showClearsChangedAndBackCommits() {
    PhoneBook book;
    PhoneBookModel model(&book);
    TelBookPage page(&model);
    book.setTBookChanged(true);
    page.show(); // Page_TelBookShow
    QVERIFY(!book.TBookChanged());
    QSignalSpy back(&page, &TelBookPage::backToCallList);
    page.grid()->setFocus();
    page.grid()->setCurrentIndex(model.index(0, 1));
    // Model cell (0, 1) is book cell(2, 1); the editor is left open on purpose.
    QVERIFY(typeIntoGrid(page.grid(), QStringLiteral("Nagy")));
    // The back button must commit the open editor: after the click the typed text is in the book
    // and the change flag is set again.
    page.findChild<QPushButton*>(QStringLiteral("Button_GotoCallList"))->click();
    QCOMPARE(back.count(), 1);
    QCOMPARE(book.cell(2, 1), QStringLiteral("Nagy")); // committed before the call list is updated
    QVERIFY(book.TBookChanged());
}

void TestBookPages::programUseCommitsOpenEdit() {
    PhoneBook book;
    // Here the row is typed into while still open, and then a new number is inserted at the top.
    book.insertNumberAtTop(QStringLiteral("111"));
    PhoneBookModel model(&book);
    model.flushPendingRows();
    TelBookPage page(&model);
    page.show();
    page.grid()->setFocus();
    page.grid()->setCurrentIndex(model.index(0, 1));
    QVERIFY(typeIntoGrid(page.grid(), QStringLiteral("Szabo")));
    QVERIFY(page.grid()->isEditing());
    // An automatic row arrives while the user types: the text lands in the row it was
    // typed into, which then moves down.
    QVERIFY(book.insertNumberAtTop(QStringLiteral("222")));
    QCOMPARE(book.cell(1, 2), QStringLiteral("111"));
    QCOMPARE(book.cell(2, 2), QStringLiteral("Szabo"));
    // The model takes the new row only later, so the count is polled until it reaches 3; the typed
    // name then shows in model row 1.
    QTRY_COMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Szabo"));
}

void TestBookPages::columnsResize() {
    PhoneBook book;
    PhoneBookModel model(&book);
    TelBookPage page(&model);
    QCOMPARE(page.grid()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    page.grid()->horizontalHeader()->resizeSection(1, 250);
    // Model column 1 is stored as book column 2, again one larger, so a width dragged in the view
    // is saved with the book.
    QCOMPARE(book.grid().colWidth(2), 250); // saved with the book
}

void TestBookPages::telBookSearch() {
    PhoneBook book;
    // Each number is inserted at the top, so the final order is "+36 30 333", "+36 20 222", "+36
    // 30 111".
    for (const char* n : {"+36 30 111", "+36 20 222", "+36 30 333"})
        book.insertNumberAtTop(QString::fromLatin1(n));
    PhoneBookModel model(&book);
    TelBookPage page(&model);
    // "36 30" matches rows 0 and 2 only; Next goes 0 then 2, and Previous goes back to 0.
    page.searchBar()->edit()->setText(QStringLiteral("36 30"));
    page.findChild<QPushButton*>(QStringLiteral("SearchNext"))->click();
    QCOMPARE(page.grid()->currentIndex(), model.index(0, 0)); // "+36 30 333" is on top
    page.findChild<QPushButton*>(QStringLiteral("SearchNext"))->click();
    QCOMPARE(page.grid()->currentIndex(), model.index(2, 0));
    page.findChild<QPushButton*>(QStringLiteral("SearchPrevious"))->click();
    QCOMPARE(page.grid()->currentIndex(), model.index(0, 0));
}

void TestBookPages::lostCallsLooks() {
    LostCalls lost;
    LostCallsModel model(&lost);
    LostCallsPage page(&model);
    QCOMPARE(page.objectName(), QStringLiteral("Page_LostCalls"));
    QVERIFY(page.findChild<QTableView*>(QStringLiteral("StringGrid_LostCalls")));
    auto* load = page.findChild<QPushButton*>(QStringLiteral("Button_LoadLostCalls"));
    // The load button is hidden, yet click() still emits the request signal.
    QVERIFY(load && load->isHidden());
    QSignalSpy loadSpy(&page, &LostCallsPage::loadLostCallsRequested);
    load->click();
    QCOMPARE(loadSpy.count(), 1);
    auto* back = page.findChild<QPushButton*>(QStringLiteral("Button_GotoCallist"));
    QVERIFY(back);
    QCOMPARE(back->toolTip(), QStringLiteral("Vissza"));
    QSignalSpy backSpy(&page, &LostCallsPage::backToCallList);
    back->click();
    QCOMPARE(backSpy.count(), 1);
    const QStringList labels = labelTexts(&page);
    QVERIFY(labels.contains(QStringLiteral("Nem fogadott hívások")));
    QVERIFY(labels.contains(QStringLiteral("a listában az elveszett hívásokat tekintheti meg")));
    QVERIFY(buttonTexts(&page).contains(QStringLiteral("Következö")));
    // The list is read-only, selects whole rows, and by default sorts column 0 descending; column
    // 5 is 75 pixels wide.
    QCOMPARE(page.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(page.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(page.grid()->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(page.grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(page.grid()->columnWidth(5), 75);
}

void TestBookPages::lostCallsSortAndSearch() {
    LostCalls lost;
    LostCallsModel model(&lost);
    LostCallsPage page(&model);
    page.show();
    QVERIFY(
        lost.loadBytes("2024.01.01;1:00;111;;;2\n2024.01.03;1:00;333;;;1\n2024.01.02;1:00;222;;;3").loaded);
    // A header click on "Vonal" sorts on it, in the order the header shows; a second click
    // turns the order round. Which order the first click picks is the style's choice; the
    // rows must follow the arrow either way.
    QHeaderView* header = page.grid()->horizontalHeader();
    // Reads column 5 of every row in the order the model shows them.
    const auto lines = [&] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.index(r, 5).data().toString();
        return out;
    };
    const QStringList up{"1", "2", "3"}, down{"3", "2", "1"};
    // The click lands 5 pixels into section 5 and 5 pixels down, inside the header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(5) + 5, 5));
    // Header section 5 maps to LostCalls::LineColumn for sorting.
    QCOMPARE(lost.sortColumn(), int(LostCalls::LineColumn));
    QCOMPARE(header->sortIndicatorSection(), 5);
    const Qt::SortOrder first = header->sortIndicatorOrder();
    QCOMPARE(lines(), first == Qt::AscendingOrder ? up : down);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(5) + 5, 5));
    QVERIFY(header->sortIndicatorOrder() != first);
    QCOMPARE(lines(), first == Qt::AscendingOrder ? down : up);
    // A reload sorts on the date again, and the indicator follows.
    lost.Button_LoadLostCallsClick(QString());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("333"));
    // The search bar looks in the number column only.
    page.searchBar()->edit()->setText(QStringLiteral("22"));
    page.searchBar()->findNext();
    QCOMPARE(page.grid()->currentIndex().row(), 1);
    page.searchBar()->edit()->setText(QStringLiteral("2024"));
    // "2024" occurs only in the date column; clearing the current index first means any match
    // would have shown as a valid index.
    page.grid()->setCurrentIndex({});
    page.searchBar()->findNext();
    QVERIFY(!page.grid()->currentIndex().isValid());
}

QTEST_MAIN(TestBookPages)
#include "tst_bookpages.moc"

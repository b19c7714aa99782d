/*
 * Builds the phone-book and lost-calls pages from shared pieces: a heading, a "Vissza" button, a
 * common grid setup and a search bar that asks a caller-given function for a row. Model columns
 * and rows are the grid's minus one, since grid column 0 is shown as the vertical header and grid
 * row 0 as the horizontal one. Column widths flow from the view into the grid through
 * sectionResized, and back from the grid into the view after every model reset. On the book page,
 * aboutToUse commits any open editor, and showing the page clears TBookChanged, so a later
 * propagation covers only edits made during that visit.
 */
#include "book/ui/BookPages.h"

#include "book/BookModels.h"
#include "book/LostCalls.h"
#include "book/PhoneBook.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace drevan::book {
namespace {

// Enter in an open editor commits it and opens the next cell. Tab commits it too, but
// leaves the grid for the next control, as Tab does outside an editor: a keyboard user
// is never kept going round the cells.
class EnterMovesOnDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The delegate filters its editors' events; returning true swallows the key, so the editor
    // never handles Enter or Tab itself.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            // The text is committed before the editor closes; EditNextItem is the hint
            // GridTableView::closeEditor looks for to move on, wrapping at the last column.
            if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            if (editor && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
                Q_EMIT commitData(editor);
                // NoHint keeps the view from moving to another cell; the key sent below does the
                // moving.
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The grid has the focus back now; the same key moves it on from there.
                if (auto* view = qobject_cast<QWidget*>(parent())) {
                    // The same key with the same modifiers (Shift for Backtab) goes to the
                    // delegate's parent, the view when GridTableView created it; with tab key
                    // navigation off, the view passes focus to the next or previous control.
                    QKeyEvent again(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
                    QCoreApplication::sendEvent(view, &again);
                }
                return true;
            }
        }
        // Every other event keeps the standard delegate handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// A bold title at one and a half times the normal point size above a plain subtitle, with no
// margins so it lines up with the rest of the page.
QWidget* heading(const QString& title, const QString& line, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* t = new QLabel(title, box);
    t->setObjectName(QStringLiteral("Label_Title"));
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    t->setFont(f);
    auto* l = new QLabel(line, box);
    l->setObjectName(QStringLiteral("Label_Subtitle"));
    v->addWidget(t);
    v->addWidget(l);
    return box;
}

// Text and tooltip are the same on both pages; only the object name tells the two buttons apart.
QPushButton* backButton(const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("Vissza"), parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setToolTip(QStringLiteral("Vissza"));
    return b;
}

// Columns can be resized by the user, rows keep Grid::DefaultRowHeight, and there is no context
// menu.
void setUpGrid(QTableView* view) {
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(false);
    view->verticalHeader()->setDefaultSectionSize(Grid::DefaultRowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // The arrows (and Enter) move between cells; Tab leaves the grid.
    view->setTabKeyNavigation(false);
    // The corner above the fixed column selects nothing here; it is still a button to
    // assistive tools, so it carries a name.
    view->setCornerButtonEnabled(false);
    // The first button child of the view is taken as the corner button.
    if (auto* corner = view->findChild<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("Sarok"));
}

} // namespace

GridTableView::GridTableView(QWidget* parent) : QTableView(parent) {
    // The view is the delegate's parent, so it owns it, and the delegate resends Tab to it.
    setItemDelegate(new EnterMovesOnDelegate(this));
}

// Acts only while an editor is open. The editor is closed with NoHint so the current cell stays
// where it is. Called before the book is used and before leaving the page.
void GridTableView::commitPendingEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// lastColumn is the highest logical column that is not hidden. Example: three columns, none
// hidden, gives lastColumn 2. Enter in column 2 of row 4 closes the editor and makes the first
// shown column of row 5 current. Any other hint or column keeps the base behaviour.
void GridTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const QModelIndex current = currentIndex();
    int lastColumn = -1;
    for (int c = model() ? model()->columnCount() - 1 : -1; c >= 0 && lastColumn < 0; --c)
        if (!isColumnHidden(c)) lastColumn = c;
    if (hint != QAbstractItemDelegate::EditNextItem || !current.isValid() || current.column() != lastColumn) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The first column is taken in visual order, through the header, so moved sections are
    // respected.
    const int row = current.row() + 1;
    int firstColumn = -1;
    for (int v = 0; v < horizontalHeader()->count() && firstColumn < 0; ++v)
        if (!isColumnHidden(horizontalHeader()->logicalIndex(v)))
            firstColumn = horizontalHeader()->logicalIndex(v);
    // On the last row there is no next row: the current cell stays on the last column.
    if (row >= model()->rowCount() || firstColumn < 0) return;
    const QModelIndex next = model()->index(row, firstColumn);
    setCurrentIndex(next);
    scrollTo(next);
}

// Outside an editor, Enter moves the current cell as MoveNext defines. The event is accepted so it
// does not travel up to the parent widget.
void GridTableView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex next = moveCursor(MoveNext, event->modifiers());
        if (next.isValid()) setCurrentIndex(next);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A negative modelColumn means "search the current column". `find` gets the text, the model
// column, the current model row (-1 when there is none) and the direction, and returns a model row
// or a negative value for no hit.
GridSearchBar::GridSearchBar(QTableView* view, int modelColumn,
                             std::function<int(const QString&, int, int, bool)> find, QWidget* parent)
    : QWidget(parent), m_view(view), m_column(modelColumn), m_find(std::move(find)) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("SearchEdit"));
    m_edit->setClearButtonEnabled(true);
    const QString where = modelColumn < 0 ? QStringLiteral("Keresés a kijelölt oszlopban")
                                          : QStringLiteral("Keresés a telefonszámok között");
    m_edit->setAccessibleName(where);
    m_edit->setToolTip(where + QStringLiteral(" (Enter: következö találat; Ctrl+F)"));
    m_edit->setPlaceholderText(where);
    // The clear button is the line edit's own icon button: a screen reader needs its name too.
    for (QToolButton* clear : m_edit->findChildren<QToolButton*>()) {
        clear->setAccessibleName(QStringLiteral("Keresett szöveg törlése"));
        clear->setToolTip(QStringLiteral("Keresett szöveg törlése"));
    }
    auto* next = new QPushButton(QStringLiteral("Következö"), this);
    next->setObjectName(QStringLiteral("SearchNext"));
    next->setToolTip(QStringLiteral("Következö találat"));
    auto* previous = new QPushButton(QStringLiteral("Elözö"), this);
    previous->setObjectName(QStringLiteral("SearchPrevious"));
    previous->setToolTip(QStringLiteral("Elözö találat"));
    // Only the bar of the page in view answers: a hidden page's shortcut is off.
    auto* findKeys = new QShortcut(QKeySequence::Find, this);
    findKeys->setContext(Qt::WindowShortcut);
    connect(findKeys, &QShortcut::activated, this, &GridSearchBar::focusSearch);
    h->addWidget(m_edit, 1);
    h->addWidget(next);
    h->addWidget(previous);
    connect(next, &QPushButton::clicked, this, &GridSearchBar::findNext);
    connect(previous, &QPushButton::clicked, this, &GridSearchBar::findPrevious);
    // Enter in the search text means the next hit.
    connect(m_edit, &QLineEdit::returnPressed, this, &GridSearchBar::findNext);
}

void GridSearchBar::focusSearch() {
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void GridSearchBar::find(bool forward) {
    const QModelIndex current = m_view->currentIndex();
    int column = m_column;
    if (column < 0) {
        // The column the user is in; before any choice, the first one shown.
        column = current.isValid() ? current.column() : m_view->horizontalHeader()->logicalIndexAt(0);
        if (column < 0) return;
    }
    const int row = m_find(m_edit->text(), column, current.isValid() ? current.row() : -1, forward);
    // With no hit, the current cell does not change.
    if (row < 0) return;
    const QModelIndex hit = m_view->model()->index(row, column);
    m_view->setCurrentIndex(hit);
    m_view->scrollTo(hit);
}

TelBookPage::TelBookPage(PhoneBookModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("Page_TelBook"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Telefonkönyv"),
                         QStringLiteral("a híváslistában található  telefonszámokhoz  adhat nevet és címet"),
                         this));
    m_view = new GridTableView(this);
    m_view->setObjectName(QStringLiteral("StringGrid_telbook"));
    m_view->setAccessibleName(QStringLiteral("Telefonkönyv"));
    setUpGrid(m_view);
    m_view->setModel(model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing any key on a cell starts editing it, as does a click on the cell that is already
    // selected.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    v->addWidget(m_view, 1);

    PhoneBook* book = model->book();
    // Model rows are grid rows minus one. Example: current model row 4 is passed as grid row 5,
    // and a hit at grid row 7 comes back as model row 6. With no current cell, -1 becomes grid row
    // 0. Pending rows are flushed before the book's grid is searched.
    m_search = new GridSearchBar(
        m_view, PhoneBook::NumberColumn - 1,
        [model, book](const QString& text, int, int fromRow, bool forward) {
            model->flushPendingRows();
            const int hit = book->grid().searchColumn(PhoneBook::NumberColumn, text, fromRow + 1, forward);
            return hit < 0 ? -1 : hit - 1;
        },
        this);
    m_search->setObjectName(QStringLiteral("SearchBar_telbook"));
    v->addWidget(m_search);

    auto* back = backButton("Button_GotoCallList", this);
    connect(back, &QPushButton::clicked, this, &TelBookPage::Button_GotoCallListClick);
    v->addWidget(back, 0, Qt::AlignLeft);

    // Whatever the program is about to do with the book (save it, propagate it, add a
    // row), the text being typed into a cell is part of it.
    connect(book, &PhoneBook::aboutToUse, m_view, &GridTableView::commitPendingEdit);
    // View column 0 is grid column 1, so the width is stored one column to the right.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, book,
            [book](int logical, int, int size) { book->setColWidth(logical + 1, size); });
    // After a load resets the model, the widths come from the file's grid again.
    connect(model, &QAbstractItemModel::modelReset, this, &TelBookPage::applyColumnWidths);
    applyColumnWidths();
}

void TelBookPage::applyColumnWidths() {
    const Grid& g = m_model->book()->grid();
    // Grid column 0 is the fixed column shown as the vertical header, so its width sets the
    // header's width.
    m_view->verticalHeader()->setFixedWidth(g.colWidth(0));
    for (int c = 1; c < g.colCount(); ++c)
        m_view->setColumnWidth(c - 1, g.colWidth(c));
}

// Only a non-spontaneous show, meaning the page was made the active one, clears the flag.
void TelBookPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The page being made the active one; a window restored from the task bar is not.
    if (!event->spontaneous()) Page_TelBookShow();
}

// Propagation (propagateToCallList) acts only when TBookChanged is set, so after this only edits
// made on this visit trigger it.
void TelBookPage::Page_TelBookShow() {
    m_model->book()->setTBookChanged(false);
}

void TelBookPage::Button_GotoCallListClick() {
    // Committed first, so text typed just before the click sets TBookChanged before the list page
    // reacts.
    m_view->commitPendingEdit();
    Q_EMIT backToCallList();
}

// A read-only list: whole rows are selected, nothing can be edited, and sorting is done through
// the model by clicking a header.
LostCallsPage::LostCallsPage(LostCallsModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("Page_LostCalls"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(QStringLiteral("Nem fogadott hívások"),
                         QStringLiteral("a listában az elveszett hívásokat tekintheti meg"), this));
    auto* load = new QPushButton(this);
    load->setObjectName(QStringLiteral("Button_LoadLostCalls"));
    load->setAccessibleName(QStringLiteral("Nem fogadott hívások betöltése"));
    // Kept hidden: only a programmatic click sends the load request.
    load->hide();
    connect(load, &QPushButton::clicked, this, &LostCallsPage::loadLostCallsRequested);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("StringGrid_LostCalls"));
    m_view->setAccessibleName(QStringLiteral("Nem fogadott hívások"));
    setUpGrid(m_view);
    m_view->setModel(model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // setSortingEnabled(true) sorts on the current indicator, so the indicator is set first from
    // the list's own sort, and that sort is the one repeated.
    showSortState();
    m_view->setSortingEnabled(true); // header clicks sort through the model
    v->addWidget(m_view, 1);

    LostCalls* lost = model->lostCalls();
    m_search = new GridSearchBar(
        m_view, LostCalls::NumberColumn - 1,
        [lost](const QString& text, int, int fromRow, bool forward) {
            const int hit = lost->grid().searchColumn(LostCalls::NumberColumn, text, fromRow + 1, forward);
            return hit < 0 ? -1 : hit - 1;
        },
        this);
    m_search->setObjectName(QStringLiteral("SearchBar_LostCalls"));
    v->addWidget(m_search);

    auto* back = backButton("Button_GotoCallist", this);
    connect(back, &QPushButton::clicked, this, &LostCallsPage::Button_GotoCallistClick);
    v->addWidget(back, 0, Qt::AlignLeft);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, lost,
            [lost](int logical, int, int size) { lost->setColWidth(logical + 1, size); });
    // A reload can change both the sort and the widths, so both are shown again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        showSortState();
        applyColumnWidths();
    });
    applyColumnWidths();
}

void LostCallsPage::showSortState() {
    // The indicator follows the list's own sort (a reload sorts on the date); setting it
    // must not sort a second time.
    const LostCalls* lost = m_model->lostCalls();
    // The blocker holds back sortIndicatorChanged; the grid's sort column minus one is the model
    // column.
    QSignalBlocker block(m_view->horizontalHeader());
    m_view->horizontalHeader()->setSortIndicator(lost->sortColumn() - 1, lost->sortOrder());
}

void LostCallsPage::applyColumnWidths() {
    const Grid& g = m_model->lostCalls()->grid();
    m_view->verticalHeader()->setFixedWidth(g.colWidth(0));
    for (int c = 1; c < g.colCount(); ++c)
        m_view->setColumnWidth(c - 1, g.colWidth(c));
}

void LostCallsPage::Button_GotoCallistClick() {
    // The view cannot edit, so there is no pending text to commit.
    Q_EMIT backToCallList();
}

} // namespace drevan::book

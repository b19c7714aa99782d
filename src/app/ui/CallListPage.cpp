/*
 * Builds the call-list page and wires it to the client. The login, phone book and lost-calls
 * buttons re-emit their clicks as the page's signals, refresh calls the client directly, and
 * ExportActions adds its buttons to the same row. The counter labels follow the call list's
 * countersChanged signal, and the table shows the list's model. Both the search bar and the
 * identifier search look rows up through that model, and the identifier search shows its hit
 * through selectListedRow(). Login and refresh are kept as members so the window can enable or
 * disable them later.
 */
#include "app/ui/CallListPage.h"

#include "app/core/RecorderClient.h"
#include "app/ui/ExportActions.h"
#include "app/ui/InputQueryDialog.h"
#include "book/ui/BookPages.h"
#include "calls/CallListModel.h"
#include "calls/ui/CallListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace drevan {

CallListPage::CallListPage(RecorderClient& client, ExportActions& exports, QWidget* parent)
    : QWidget(parent), m_client(client) {
    setObjectName(QStringLiteral("Page_CallList"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QLabel(QStringLiteral("Híváslista szűréséhez válassza ki a megfelelö beállításokat, "
                                          "rendezéshez kattintson a fejlécre."),
                           this);
    top->setObjectName(QStringLiteral("LabelFilterHelp"));
    top->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: black; }"));
    top->setWordWrap(true);
    v->addWidget(top);

    auto* tools = new QHBoxLayout;
    // The helper adds each button to the tool row in call order, which is their left-to-right
    // order on screen, and returns it so its click can be wired.
    auto addTool = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    m_login = addTool(QStringLiteral("Button_Login"), QStringLiteral("Bejelentkezés"),
                      QStringLiteral("Felhasználó bejelentkezés"));
    connect(m_login, &QPushButton::clicked, this, &CallListPage::loginRequested);
    m_reload = addTool(QStringLiteral("Button_Reload"), QStringLiteral("Frissít"),
                       QStringLiteral("Újratölti a híváslistát"));
    m_reload->setShortcut(Qt::Key_F5); // while the list is in view and the button enabled
    // Refresh goes straight to the client, with no page signal in between.
    connect(m_reload, &QPushButton::clicked, this, [this] { m_client.Button_ReloadClick(); });
    QPushButton* book = addTool(QStringLiteral("AdvGlowButton4"), QStringLiteral("Telefonkönyv"),
                                QStringLiteral("Telefonkönyv szerkesztése"));
    connect(book, &QPushButton::clicked, this, &CallListPage::phoneBookRequested);
    QPushButton* lost = addTool(QStringLiteral("Button_GoLostCall"), QStringLiteral("Nem fogadott"),
                                QStringLiteral("Nem fogadott hívások listája"));
    connect(lost, &QPushButton::clicked, this, &CallListPage::lostCallsRequested);
    QPushButton* search = addTool(QStringLiteral("Btt_srcsrid"), QStringLiteral("Keresés"),
                                  QStringLiteral("Beszélgetés keresése, azonosító szerint"));
    // Ctrl+F is the search bar's (as on the other pages with a list); the search by
    // identifier takes the same keys with Shift.
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(search, &QPushButton::clicked, this, &CallListPage::Btt_srcsridClick);
    // The export buttons come after the page's own buttons and before the stretch, which packs the
    // whole row to the left.
    exports.addButtons(this, tools);
    tools->addStretch(1);
    v->addLayout(tools);

    auto* counters = new QHBoxLayout;
    m_listed = new QLabel(QStringLiteral("Listázott rekordok: 0"), this);
    m_listed->setObjectName(QStringLiteral("LBL_TotalList"));
    m_deleted = new QLabel(QStringLiteral("Törölt felvételek: 0"), this);
    m_deleted->setObjectName(QStringLiteral("Label_err"));
    counters->addWidget(m_listed);
    counters->addWidget(m_deleted);
    counters->addStretch(1);
    v->addLayout(counters);
    calls::CallList& list = m_client.callList();
    // Both labels are refreshed together from the list's own texts; with the page as context, the
    // connection ends when the page is destroyed.
    connect(&list, &calls::CallList::countersChanged, this, [this, &list] {
        m_listed->setText(list.listedText());
        m_deleted->setText(list.deletedText());
    });

    m_calls = new QTableView(this);
    m_calls->setObjectName(QStringLiteral("StringGrid_Calls"));
    m_calls->setAccessibleName(QStringLiteral("Híváslista"));
    calls::setupCallListView(m_calls, list.model());
    // Stretch factor 1 gives the table all spare height.
    v->addWidget(m_calls, 1);
    // Searches the column the user is in (the date before any choice), listed rows only.
    auto* searchBar = new book::GridSearchBar(
        m_calls, -1,
        [this](const QString& text, int column, int fromRow, bool forward) {
            // Any column index not above ColIndicator, including -1 when no column is chosen yet,
            // is searched as the date column; a column past the indicator is searched as itself.
            return m_client.callList().model()->findInColumn(
                column > calls::ColIndicator ? column : calls::ColDate, text, fromRow, forward);
        },
        this);
    searchBar->setObjectName(QStringLiteral("SearchBar_Calls"));
    v->addWidget(searchBar);
}

void CallListPage::Btt_srcsridClick() {
    // Each search starts with an empty line and looks from the top.
    QString id;
    if (!InputQueryDialog(QStringLiteral("Hívás keresése"), QStringLiteral("Adja meg a hívás azonosítóját:"),
                          id, window()))
        return;
    // Only listed rows, in the order shown; the hidden "Fájlnév" column holds the paths.
    if (selectListedRow(m_client.callList().model()->findFile(id))) return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Drevan üzenet"),
                    QStringLiteral("A keresett azonosító nem található!"), QMessageBox::Ok, window());
    box.setObjectName(QStringLiteral("TaskDialog"));
    // setTextFormat on the box covers only the main text, so the informative label holding the
    // typed identifier is looked up by Qt's own child name and set on its own; if no such child
    // exists, that step is skipped.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(id);
    // What the user typed is shown as typed, never read as markup.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box.exec();
}

bool CallListPage::selectListedRow(int row) {
    const QAbstractItemModel* model = m_calls->model();
    // A row outside 0 to rowCount()-1 returns false and leaves the current selection as it was.
    if (row < 0 || row >= model->rowCount()) return false;
    const QModelIndex index = model->index(row, calls::ColDate);
    // The current index is put on the date column, selectRow highlights the whole row, and
    // scrollTo brings it into view.
    m_calls->setCurrentIndex(index);
    m_calls->selectRow(row);
    m_calls->scrollTo(index);
    return true;
}

void CallListPage::setLoginEnabled(bool enabled) {
    m_login->setEnabled(enabled);
}
void CallListPage::setReloadEnabled(bool enabled) {
    m_reload->setEnabled(enabled);
}

} // namespace drevan

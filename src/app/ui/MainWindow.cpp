#include "app/ui/MainWindow.h"

#include "app/AppHelpers.h"
#include "app/core/RecorderClient.h"
#include "app/ui/Dialogs.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/ExportActions.h"
#include "app/ui/InputQueryDialog.h"
#include "app/ui/PlayerPanel.h"
#include "app/ui/StatsPage.h"
#include "app/ui/WidgetHelpers.h"
#include "book/BookModels.h"
#include "book/ui/BookPages.h"
#include "calls/CallListModel.h"
#include "link/Commands.h"
#include "calls/ui/BuildProgressWindow.h"
#include "calls/ui/CallListView.h"
#include "platform/Clock.h"
#include "platform/TextMetrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace drevan {

namespace {
QLabel* heading(const QString& title, const QString& line, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), line.toHtmlEscaped()), parent);
    l->setTextFormat(Qt::RichText);
    return l;
}
} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Drevan Call Recorder Client"));
    ProgDate = Clock::today();
    m_client = std::make_unique<RecorderClient>(*this);
    m_notice = new NoticeWindow(this);
    m_exports = new ExportActions(*this, *m_client);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AdvOfficePager = new QStackedWidget(central);
    AdvOfficePager->setObjectName(QStringLiteral("AdvOfficePager"));
    buildFilterMenus();
    row->addWidget(buildNavBar());
    row->addWidget(AdvOfficePager, 1);
    setCentralWidget(central);

    const QList<QWidget*> pages{buildCallListPage(), buildSettingsPage(), buildTelBookPage(), buildLanSettingPage(),
                                buildInfoPage(), buildDevicePage(), buildLostCallsPage()};
    for (QWidget* p : pages) AdvOfficePager->addWidget(p);
    m_statsPage = new StatsPage(m_client->callList(), m_client->lostCalls(), &m_client->gate(), AdvOfficePager);
    connect(m_client.get(), &RecorderClient::listBuilt, m_statsPage, &StatsPage::markStale);
    AdvOfficePager->addWidget(m_statsPage);
    connect(AdvOfficePager, &QStackedWidget::currentChanged, this, &MainWindow::AdvOfficePagerChange);
    buildStatusBar();

    AdvOfficePager->setCurrentIndex(PageCallList);
    AdvNavBar->setCurrentIndex(0);
    AdvOfficePagerChange(PageCallList);

    calls::CallList& list = m_client->callList();
    connect(&list, &calls::CallList::countersChanged, this, [this, &list] {
        LBL_TotalList->setText(list.listedText());
        Label_err->setText(list.deletedText());
    });
    connect(&list, &calls::CallList::filterStateChanged, this, &MainWindow::syncFilterWidgets);
    // The progress panel is shared: the filtering shows its percentage, the player its place.
    connect(&list, &calls::CallList::filterProgress, m_player, &PlayerPanel::showFilterProgress);
    connect(&list, &calls::CallList::countersChanged, m_player, &PlayerPanel::filterFinished);
    m_player->attach(StringGrid_Calls, statusPanels[4], statusProgress, [this](const AppError& e) { showError(e); });
    connect(&list, &calls::CallList::malformedRecords, this,
            [this](int n) { showMessage(calls::CallList::malformedText(n)); });

    resize(750, 517);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer101"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::onTimerTick);
    m_monotonic.start();
    m_wallAtLastTick = QDateTime::currentMSecsSinceEpoch();
    m_timer->start();
    onTimerTick();
}

MainWindow::~MainWindow() {
    if (m_timer) m_timer->stop();
    // The pages' models point into the client: they go first.
    delete m_telBookPage;
    delete m_lostCallsPage;
    delete m_bookModel;
    delete m_lostModel;
    StringGrid_Calls->setModel(nullptr);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_client->FInitialized) return;
    m_client->FormShow();
    const ExportSettings& e = m_client->exports;
    Edit_xls->setText(e.toXLS);
    Edit_doc->setText(e.toDOC);
    CheckBox_XLSopen->setChecked(e.opXLS);
    CheckBox_DOCopen->setChecked(e.opDOC);
}

void MainWindow::syncExportsFromWidgets() {
    ExportSettings& e = m_client->exports;
    e.toXLS = Edit_xls->text();
    e.toDOC = Edit_doc->text();
    e.opXLS = CheckBox_XLSopen->isChecked();
    e.opDOC = CheckBox_DOCopen->isChecked();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    m_client->FormCloseQuery();
    if (m_client->isLongStepRunning()) {
        // The step sees the abort flag at its next pause; the close steps run once it has
        // unwound, never in the middle of it.
        event->ignore();
        QTimer::singleShot(50, this, &QWidget::close);
        return;
    }
    if (!m_closed) {
        m_closed = true;
        syncExportsFromWidgets();
        m_player->controller().closeDevice(); // the first close step
        m_client->FormClose();
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------- navigation

QWidget* MainWindow::buildNavBar() {
    AdvNavBar = new QToolBox(this);
    AdvNavBar->setObjectName(QStringLiteral("AdvNavBar"));
    AdvNavBar->setFixedWidth(180);

    auto* panel0 = new QWidget(AdvNavBar);
    panel0->setObjectName(QStringLiteral("AdvNavBarPanel"));
    auto* v0 = new QVBoxLayout(panel0);
    auto* playLabel = new QLabel(QStringLiteral("Lejátszás"), panel0);
    playLabel->setObjectName(QStringLiteral("LabelPlay"));
    v0->addWidget(playLabel);
    m_player = new PlayerPanel(panel0);
    v0->addWidget(m_player);
    auto* picture = new QLabel(panel0);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    v0->addWidget(picture);
    for (QToolButton* b : {Button_FilterDays, Button_FilterType, Button_FilterLine, Button_FilterOp, Button_FilterDate}) {
        b->setParent(panel0);
        v0->addWidget(b);
    }
    QPushButton* stats = pageButton(QStringLiteral("Button_Stats"), QStringLiteral("Statisztika"),
                                    QStringLiteral("Statisztika"), PageStats);
    stats->setAccessibleName(QStringLiteral("Statisztika"));
    v0->addWidget(stats);
    v0->addStretch(1);
    AdvNavBar->addItem(panel0, QStringLiteral("Híváslista"));

    auto* panel1 = new QWidget(AdvNavBar);
    panel1->setObjectName(QStringLiteral("AdvNavBarPanel2"));
    auto* v1 = new QVBoxLayout(panel1);
    v1->addWidget(pageButton(QStringLiteral("AdvGlowButton3"), QStringLiteral("Mappák beállításai"),
                             QStringLiteral("Mappák"), PageSettings));
    v1->addWidget(pageButton(QStringLiteral("AdvGlowButton1"), QStringLiteral("Rendszer beállítások"),
                             QStringLiteral("Rendszer"), PageLanSetting));
    v1->addWidget(pageButton(QStringLiteral("Button_telbook"), QStringLiteral("Telefonkönyv"),
                             QStringLiteral("Telefonkönyv"), PageTelBook));
    Button_DevControl = pageButton(QStringLiteral("Button_DevControl"), QStringLiteral("Készülék távvezérlés"),
                                   QStringLiteral("Távvezérlés"), PageDeviceCntrl);
    Button_DevControl->setEnabled(false); // the access mask enables it
    v1->addWidget(Button_DevControl);
    v1->addStretch(1);
    AdvNavBar->addItem(panel1, QStringLiteral("Beállítás"));

    connect(AdvNavBar, &QToolBox::currentChanged, this, &MainWindow::AdvNavBarPanelActivate);
    return AdvNavBar;
}

QPushButton* MainWindow::pageButton(const QString& name, const QString& hint, const QString& text, Page page) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, this, [this, page] { showPage(page); });
    return b;
}

void MainWindow::AdvNavBarPanelActivate(int newIndex) {
    AdvOfficePager->setCurrentIndex(newIndex == 0 ? PageCallList : PageInfo);
}

void MainWindow::AdvOfficePagerChange(int index) {
    const bool on = index == PageCallList;
    for (QToolButton* b : {Button_FilterLine, Button_FilterOp, Button_FilterType, Button_FilterDays, Button_FilterDate})
        b->setEnabled(on);
}

void MainWindow::showPage(Page page) { AdvOfficePager->setCurrentIndex(page); }

void MainWindow::Btt_srcsridClick() {
    // Each search starts with an empty line and looks from the top.
    QString id;
    if (!InputQueryDialog(QStringLiteral("Hívás keresése"), QStringLiteral("Adja meg a hívás azonosítóját:"), id,
                          this))
        return;
    // Only listed rows, in the order shown; the hidden "Fájlnév" column holds the paths.
    if (selectListedRow(m_client->callList().model()->findFile(id))) return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Drevan üzenet"),
                    QStringLiteral("A keresett azonosító nem található!"), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("TaskDialog"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(id);
    // What the user typed is shown as typed, never read as markup.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box.exec();
}

bool MainWindow::selectListedRow(int row) {
    const QAbstractItemModel* model = StringGrid_Calls->model();
    if (row < 0 || row >= model->rowCount()) return false;
    const QModelIndex index = model->index(row, calls::ColDate);
    StringGrid_Calls->setCurrentIndex(index);
    StringGrid_Calls->selectRow(row);
    StringGrid_Calls->scrollTo(index);
    return true;
}

void MainWindow::backToCallList() {
    if (AdvNavBar->currentIndex() != 0)
        AdvNavBar->setCurrentIndex(0); // the panel rule shows the call list
    else
        showPage(PageCallList);
}

// ---------------------------------------------------------------- filters

void MainWindow::buildFilterMenus() {
    auto makeButton = [this](const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QStringLiteral("Mind"));
        b->setProperty("Tag", 0);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    Button_FilterDays = makeButton(QStringLiteral("Button_FilterDays"));
    Button_FilterType = makeButton(QStringLiteral("Button_FilterType"));
    Button_FilterLine = makeButton(QStringLiteral("Button_FilterLine"));
    Button_FilterOp = makeButton(QStringLiteral("Button_FilterOp"));
    Button_FilterDate = makeButton(QStringLiteral("Button_FilterDate"));

    auto attach = [this](QToolButton* button, FilterMenuKind kind) {
        QMenu* menu = buildFilterMenu(filterMenuName(kind), filterMenuItems(kind), this);
        button->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, [this, button] { StoredLastButton(button); });
        connect(button, &QToolButton::clicked, button, &QToolButton::showMenu);
        connect(menu, &QMenu::triggered, this, &MainWindow::FilterSelect);
        return menu;
    };
    Filter_Lines = attach(Button_FilterLine, FilterMenuKind::Lines);
    Filter_Ops = attach(Button_FilterOp, FilterMenuKind::Ops);
    Filter_Direct = attach(Button_FilterType, FilterMenuKind::Direct);
    Filter_Days = attach(Button_FilterDays, FilterMenuKind::Days);

    Filter_Datum = new DateRangePopup(this);
    connect(Filter_Datum, &DateRangePopup::applyClicked, this, &MainWindow::FilterSelectRange);
    // The date panel opens beside its button rather than below it.
    auto showDatum = [this] {
        const QPoint inPanel = Button_FilterDate->pos();
        const QPoint p = mapToGlobal(QPoint(inPanel.x() + Button_FilterDate->width() + 20, inPanel.y()));
        Filter_Datum->popup(p);
    };
    Button_FilterDate->setPopupMode(QToolButton::DelayedPopup);
    connect(Button_FilterDate, &QToolButton::clicked, this, showDatum);
}

namespace {
calls::FilterButton buttonKind(const MainWindow& w, const QToolButton* b) {
    if (b == w.Button_FilterLine) return calls::FilterButton::Lines;
    if (b == w.Button_FilterOp) return calls::FilterButton::Ops;
    if (b == w.Button_FilterType) return calls::FilterButton::Direction;
    if (b == w.Button_FilterDate) return calls::FilterButton::Date;
    return calls::FilterButton::Days;
}
} // namespace

void MainWindow::StoredLastButton(QToolButton* button) {
    LastButton = button;
    m_client->callList().storedLastButton(buttonKind(*this, button));
}

void MainWindow::FilterSelect(QAction* item) {
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu) menu = qobject_cast<QMenu*>(item->parent());
    if (!menu) return;
    // Each menu writes to its own button, whatever was opened last.
    calls::FilterMenu kind = calls::FilterMenu::Lines;
    if (menu == Filter_Ops) kind = calls::FilterMenu::Ops;
    else if (menu == Filter_Direct) kind = calls::FilterMenu::Direction;
    else if (menu == Filter_Days) kind = calls::FilterMenu::Days;
    m_client->callList().filterSelect(kind, item->data().toInt());
    syncFilterWidgets();
}

void MainWindow::FilterSelectRange() {
    m_client->callList().filterSelectRange(Filter_Datum->DateFromSelector->date(), Filter_Datum->DatetoSelector->date());
    syncFilterWidgets();
}

void MainWindow::FilterActivate() { m_client->callList().filterActivate(); }

void MainWindow::syncFilterWidgets() {
    const calls::CallFilter& f = m_client->callList().filter();
    const std::pair<QToolButton*, calls::FilterButton> buttons[] = {
        {Button_FilterLine, calls::FilterButton::Lines}, {Button_FilterOp, calls::FilterButton::Ops},
        {Button_FilterType, calls::FilterButton::Direction}, {Button_FilterDays, calls::FilterButton::Days},
        {Button_FilterDate, calls::FilterButton::Date}};
    for (const auto& [b, kind] : buttons) {
        b->setText(f.caption(kind));
        b->setProperty("Tag", f.tag(kind));
    }
    const std::pair<QMenu*, calls::FilterMenu> menus[] = {{Filter_Lines, calls::FilterMenu::Lines},
                                                          {Filter_Ops, calls::FilterMenu::Ops},
                                                          {Filter_Direct, calls::FilterMenu::Direction},
                                                          {Filter_Days, calls::FilterMenu::Days}};
    for (const auto& [m, kind] : menus)
        if (QAction* a = m->actions().value(f.defaultItem(kind))) m->setDefaultAction(a);
    if (f.dateFrom().isValid()) Filter_Datum->DateFromSelector->setDate(f.dateFrom());
    if (f.dateTo().isValid()) Filter_Datum->DatetoSelector->setDate(f.dateTo());
}

// ---------------------------------------------------------------- timer

void MainWindow::onTimerTick() {
    const QDateTime now = Clock::now();
    setStatusText(0, now.toString(QStringLiteral("hh:mm:ss")));
    // A wall-clock jump against the monotonic timer means the clock was set.
    const qint64 wall = QDateTime::currentMSecsSinceEpoch();
    const qint64 expected = m_wallAtLastTick + m_monotonic.restart();
    const bool clockSet = std::llabs(wall - expected) > 2000;
    m_wallAtLastTick = wall;
    if (now.date() != ProgDate) {
        ProgDate = now.date();
        QMetaObject::invokeMethod(this, &MainWindow::WMTimeChange, Qt::QueuedConnection);
    } else if (clockSet) {
        QMetaObject::invokeMethod(this, &MainWindow::WMTimeChange, Qt::QueuedConnection);
    }
}

void MainWindow::WMTimeChange() {
    if (DefaultItemIndex(Filter_Days) == 0) return;
    LastButton = Button_FilterDays;
    m_client->callList().dateChanged();
    syncFilterWidgets();
}

// ---------------------------------------------------------------- status bar

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[5] = {70, 186, 83, 120, 82};
    const QString texts[5] = {QString(), QStringLiteral("Felhasználó:"), QStringLiteral("Idözóna:"),
                              QStringLiteral("Master: Disconnect"), QStringLiteral("00:00")};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(texts[i], bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFixedWidth(widths[i]);
        l->setFrameShape(QFrame::StyledPanel);
        if (i == 4) l->setAlignment(Qt::AlignCenter);
        statusPanels[i] = l;
        bar->addWidget(l);
    }
    statusProgress = new QProgressBar(bar);
    statusProgress->setObjectName(QStringLiteral("StatusPanel5"));
    statusProgress->setRange(0, 100);
    statusProgress->setValue(0);
    statusProgress->setTextVisible(false);
    statusProgress->setFixedWidth(50);
    bar->addWidget(statusProgress);
}

void MainWindow::setStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < 5 && statusPanels[panel]) statusPanels[panel]->setText(text);
}

// ---------------------------------------------------------------- pages

QWidget* MainWindow::buildCallListPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_CallList"));
    auto* v = new QVBoxLayout(page);
    auto* top = new QLabel(
        QStringLiteral("Híváslista szűréséhez válassza ki a megfelelö beállításokat, rendezéshez kattintson a fejlécre."),
        page);
    top->setObjectName(QStringLiteral("LabelFilterHelp"));
    top->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: black; }"));
    top->setWordWrap(true);
    v->addWidget(top);

    auto* tools = new QHBoxLayout;
    auto addTool = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    QPushButton* login = addTool(QStringLiteral("Button_Login"), QStringLiteral("Bejelentkezés"),
                                 QStringLiteral("Felhasználó bejelentkezés"));
    connect(login, &QPushButton::clicked, this, &MainWindow::showLoginDialog);
    QPushButton* reload = addTool(QStringLiteral("Button_Reload"), QStringLiteral("Frissít"),
                                  QStringLiteral("Újratölti a híváslistát"));
    connect(reload, &QPushButton::clicked, this, [this] { m_client->Button_ReloadClick(); });
    QPushButton* book = addTool(QStringLiteral("AdvGlowButton4"), QStringLiteral("Telefonkönyv"),
                                QStringLiteral("Telefonkönyv szerkesztése"));
    connect(book, &QPushButton::clicked, this, [this] { showPage(PageTelBook); });
    QPushButton* lost = addTool(QStringLiteral("Button_GoLostCall"), QStringLiteral("Nem fogadott"),
                                QStringLiteral("Nem fogadott hívások listája"));
    connect(lost, &QPushButton::clicked, this, [this] { showPage(PageLostCalls); });
    QPushButton* search = addTool(QStringLiteral("Btt_srcsrid"), QStringLiteral("Keresés"),
                                  QStringLiteral("Beszélgetés keresése, azonosító szerint"));
    connect(search, &QPushButton::clicked, this, &MainWindow::Btt_srcsridClick);
    m_exports->addButtons(page, tools);
    tools->addStretch(1);
    v->addLayout(tools);

    auto* counters = new QHBoxLayout;
    LBL_TotalList = new QLabel(QStringLiteral("Listázott rekordok: 0"), page);
    LBL_TotalList->setObjectName(QStringLiteral("LBL_TotalList"));
    Label_err = new QLabel(QStringLiteral("Törölt felvételek: 0"), page);
    Label_err->setObjectName(QStringLiteral("Label_err"));
    counters->addWidget(LBL_TotalList);
    counters->addWidget(Label_err);
    counters->addStretch(1);
    v->addLayout(counters);

    StringGrid_Calls = new QTableView(page);
    StringGrid_Calls->setObjectName(QStringLiteral("StringGrid_Calls"));
    calls::setupCallListView(StringGrid_Calls, m_client->callList().model());
    v->addWidget(StringGrid_Calls, 1);
    // Searches the column the user is in (the date before any choice), listed rows only.
    auto* searchBar = new book::GridSearchBar(
        StringGrid_Calls, -1,
        [this](const QString& text, int column, int fromRow, bool forward) {
            return m_client->callList().model()->findInColumn(column > calls::ColIndicator ? column : calls::ColDate,
                                                              text, fromRow, forward);
        },
        page);
    searchBar->setObjectName(QStringLiteral("SearchBar_Calls"));
    v->addWidget(searchBar);
    return page;
}

QWidget* MainWindow::buildSettingsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_Settings"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(m_exports->buildSettingsBox(page));

    auto* pathBox = new QGroupBox(QStringLiteral("Rendszerkönyvtárak"), page);
    auto* pv = new QVBoxLayout(pathBox);
    PathGrid = new QTableWidget(12, 2, pathBox);
    PathGrid->setObjectName(QStringLiteral("PathGrid"));
    PathGrid->horizontalHeader()->hide();
    PathGrid->verticalHeader()->hide();
    PathGrid->setColumnWidth(0, 80);
    PathGrid->setColumnWidth(1, 266);
    for (int r = 0; r < 12; ++r) PathGrid->setRowHeight(r, 18);
    PathGrid->verticalHeader()->setMinimumSectionSize(18);
    PathGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PathGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pv->addWidget(PathGrid);
    v->addWidget(pathBox, 1);
    return page;
}

QWidget* MainWindow::buildTelBookPage() {
    m_bookModel = new book::PhoneBookModel(&m_client->phoneBook());
    m_telBookPage = new book::TelBookPage(m_bookModel, this);
    connect(m_telBookPage, &book::TelBookPage::backToCallList, this, &MainWindow::onTelBookBack);
    return m_telBookPage;
}

void MainWindow::onTelBookBack() {
    backToCallList();
    m_client->BookBackToCallList();
}

QWidget* MainWindow::buildLanSettingPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_LanSetting"));
    auto* v = new QVBoxLayout(page);
    auto* tools = new QHBoxLayout;
    auto* login = new QPushButton(QStringLiteral("Bejelentkezés"), page);
    login->setObjectName(QStringLiteral("Button_Login2"));
    auto* disconnect = new QPushButton(QStringLiteral("Kapcsolat bontása"), page);
    disconnect->setObjectName(QStringLiteral("AdvGlowButton6"));
    connect(login, &QPushButton::clicked, this, &MainWindow::showLoginDialog);
    connect(disconnect, &QPushButton::clicked, this, [this] { m_client->DisconnectButtonClick(); });
    tools->addWidget(login);
    tools->addWidget(disconnect);
    tools->addStretch(1);
    v->addLayout(tools);

    auto* tcp = new QGroupBox(QStringLiteral("TCP kapcsolat tulajdonságai"), page);
    auto* form = new QFormLayout(tcp);
    HostNameEdit = new QLineEdit(QStringLiteral("localhost"), tcp);
    HostNameEdit->setObjectName(QStringLiteral("HostNameEdit"));
    ComboBoxPort = new QComboBox(tcp);
    ComboBoxPort->setObjectName(QStringLiteral("ComboBoxPort"));
    ComboBoxPort->setEditable(true);
    ComboBoxPort->addItems({QStringLiteral("telnet"), QStringLiteral("1030"), QStringLiteral("1033"), QStringLiteral("1085")});
    ComboBoxPort->setCurrentText(QStringLiteral("telnet"));
    form->addRow(QStringLiteral("Kiszolgáló neve, vagy IP címe"), HostNameEdit);
    form->addRow(QStringLiteral("Kapcsolódási port"), ComboBoxPort);
    auto* connBox = new QGroupBox(QStringLiteral("Kapcsolat"), tcp);
    auto* cv = new QVBoxLayout(connBox);
    StringGridAccount = new QTableWidget(4, 2, connBox);
    StringGridAccount->setObjectName(QStringLiteral("StringGridAccount"));
    StringGridAccount->horizontalHeader()->hide();
    StringGridAccount->verticalHeader()->hide();
    StringGridAccount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridAccount->horizontalHeader()->setStretchLastSection(true);
    const QStringList labels{QStringLiteral("IP cím"), QStringLiteral("Számítógép"), QStringLiteral("Felhasználó"),
                             QStringLiteral("Kapcsolat")};
    for (int r = 0; r < 4; ++r) {
        auto* item = new QTableWidgetItem(labels[r]);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        StringGridAccount->setItem(r, 0, item);
        StringGridAccount->setItem(r, 1, new QTableWidgetItem);
    }
    StringGridAccount->verticalHeader()->setDefaultSectionSize(StringGridAccount->fontMetrics().height() + 6);
    StringGridAccount->setColumnWidth(0, 110);
    StringGridAccount->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridAccount->setFixedHeight(4 * (StringGridAccount->fontMetrics().height() + 6) + 2 * StringGridAccount->frameWidth());
    cv->addWidget(StringGridAccount);
    form->addRow(connBox);
    v->addWidget(tcp);

    auto* rights = new QGroupBox(QStringLiteral("Felhasználói engedélyek"), page);
    auto* rightsColumn = new QVBoxLayout(rights);
    auto* rh = new QHBoxLayout;
    rightsColumn->addLayout(rh);
    auto makeChecks = [rights](const QString& name, const QString& caption, const QStringList& items,
                               int rows) {
        auto* box = new QGroupBox(caption, rights);
        auto* bv = new QVBoxLayout(box);
        auto* list = new QListWidget(box);
        list->setObjectName(name);
        if (rows < items.size()) {
            // Top to bottom in columns of `rows` items.
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
        }
        // Rows as high as the font alone cut the marks off "Új" and "Üzemmód".
        const int rowHeight = accentSafeLineHeight(list->fontMetrics());
        for (const QString& t : items) {
            auto* it = new QListWidgetItem(t, list);
            it->setFlags(Qt::ItemIsEnabled); // display only: the user cannot change the ticks
            it->setCheckState(Qt::Unchecked);
            it->setSizeHint(QSize(list->fontMetrics().horizontalAdvance(t) + 3 * rowHeight, rowHeight));
        }
        // Every item in view: the groups only show the rights, nothing to scroll for.
        list->setMinimumHeight(std::min(rows, int(items.size())) * rowHeight + 2 * list->frameWidth() + 4);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        bv->addWidget(list);
        return std::pair{box, list};
    };
    QStringList lines;
    for (int i = 1; i <= 8; ++i) lines << QStringLiteral("Vonal %1").arg(i);
    // The lines in two columns, master and slave, so that the page keeps its height when
    // the reply display is shown below.
    auto [linesBox, linesList] =
        makeChecks(QStringLiteral("CheckListBox"), QStringLiteral(" Megtekintésre engedélyezve "), lines, 4);
    auto [otherBox, otherList] =
        makeChecks(QStringLiteral("CheckListBoxOther"), QStringLiteral(" Értesítések "),
                   {QStringLiteral("Új hívás értesítés"), QStringLiteral("Hívó fél száma értesítés"),
                    QStringLiteral("Fájl név módosítása"), QStringLiteral("Üzemmód váltás"),
                    QStringLiteral("Híváslista megnyitás")},
                   5);
    CheckListBox = linesList;
    CheckListBoxOther = otherList;
    rh->addWidget(linesBox);
    rh->addWidget(otherBox);
    // The service user's reply display: every reply in red, across the whole width of
    // the group below the checks, so that a reply line can be read whole.
    DisplayMemo = new QPlainTextEdit(rights);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);
    DisplayMemo->setMaximumBlockCount(ClientView::kDisplayLines);
    DisplayMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette red = DisplayMemo->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        red.setColor(g, QPalette::Text, QColor(255, 0, 0));
    DisplayMemo->setPalette(red);
    DisplayMemo->setMinimumHeight(4 * DisplayMemo->fontMetrics().lineSpacing());
    DisplayMemo->setVisible(false);
    rightsColumn->addWidget(DisplayMemo, 1);
    v->addWidget(rights, 1);

    auto* bar = new QStatusBar(page);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    StatusBar1Panels[0] = new QLabel(QStringLiteral("Fogadott:"), bar);
    StatusBar1Panels[1] = new QLabel(QStringLiteral("Küldött:"), bar);
    for (QLabel* l : StatusBar1Panels) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(150);
        bar->addWidget(l);
    }
    v->addWidget(bar);
    return page;
}

QWidget* MainWindow::buildInfoPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_Info"));
    auto* v = new QVBoxLayout(page);
    struct Box {
        QString title;
        QStringList points;
    };
    const QList<Box> boxes{
        {QStringLiteral("Rendszerfájlok elérési útvonali"),
         {QStringLiteral("híváslista exportálás beállításai"), QStringLiteral("rendszerkönyvtár megjelenítés, beállítás")}},
        {QStringLiteral("Hálózati üzemmód, kapcsolat tulajdonságok"),
         {QStringLiteral("IP cím , kapcsolat port beállítás"), QStringLiteral("kapcsolat állapota"),
          QStringLiteral("felhasználó engedélyek megtekintése")}},
        {QStringLiteral("Telefonkönyv feltöltése, szerkesztése"),
         {QStringLiteral("nevek hozzáadása  telefonszámokhoz"), QStringLiteral("címek hozzáadása  telefonszámokhoz")}},
        {QStringLiteral("Hangrögzítö távvezérlése"),
         {QStringLiteral("a MASTER módban üzemelö készülék vonali üzemmódjainak távoli beállítása"),
          QStringLiteral("a távvezérlést csak engedéllyel rendelkezö felhasználó végezheti")}}};
    int n = 0;
    for (const Box& b : boxes) {
        auto* frame = new QFrame(page);
        frame->setObjectName(QStringLiteral("InfoBox%1").arg(++n));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* fv = new QVBoxLayout(frame);
        auto* title = new QLabel(b.title, frame);
        title->setObjectName(QStringLiteral("InfoTitle%1").arg(n));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        fv->addWidget(title);
        for (const QString& p : b.points) {
            // Plain text keeps the doubled blanks exactly as written.
            auto* l = new QLabel(QStringLiteral("• ") + p, frame);
            l->setTextFormat(Qt::PlainText);
            fv->addWidget(l);
        }
        v->addWidget(frame);
    }
    v->addStretch(1);
    return page;
}

QWidget* MainWindow::buildDevicePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_DeviceCntrl"));
    auto* v = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("Hangrögzítő távvezérlés"),
                              QStringLiteral("készülék üzemmód távoli  módosítása"), page), 1);
    Button_SendCommand = new QPushButton(QStringLiteral("Küldés"), page);
    Button_SendCommand->setObjectName(QStringLiteral("Button_SendCommand"));
    Button_SendCommand->setToolTip(QStringLiteral("Parancs elküldése"));
    Button_SendCommand->setEnabled(false);
    header->addWidget(Button_SendCommand);
    v->addLayout(header);

    auto* row = new QHBoxLayout;
    auto* modeBox = new QGroupBox(QStringLiteral("Válasszon üzemmódot"), page);
    auto* mv = new QVBoxLayout(modeBox);
    RadioGr_SelectMode = new QButtonGroup(modeBox);
    RadioGr_SelectMode->setObjectName(QStringLiteral("RadioGr_SelectMode"));
    const QStringList modes{QStringLiteral("Letiltva"), QStringLiteral("Normál"), QStringLiteral("Információs"),
                            QStringLiteral("Átirányitott"), QStringLiteral("Üzenetrögzitö"), QStringLiteral("Átlátszó")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* r = new QRadioButton(modes[i], modeBox);
        r->setObjectName(QStringLiteral("RadioGr_SelectMode%1").arg(i));
        RadioGr_SelectMode->addButton(r, i);
        mv->addWidget(r);
    }
    RadioGr_SelectMode->button(0)->setEnabled(false);
    row->addWidget(modeBox);

    auto* lineBox = new QGroupBox(QStringLiteral("Válasszon vonalat"), page);
    auto* lv = new QVBoxLayout(lineBox);
    RadioGr_SelectLine = new QButtonGroup(lineBox);
    RadioGr_SelectLine->setObjectName(QStringLiteral("RadioGr_SelectLine"));
    for (int i = 0; i < 8; ++i) {
        auto* r = new QRadioButton(QStringLiteral("Vonal %1").arg(i + 1), lineBox);
        r->setObjectName(QStringLiteral("RadioGr_SelectLine%1").arg(i));
        r->setEnabled(false);
        RadioGr_SelectLine->addButton(r, i);
        lv->addWidget(r);
    }
    row->addWidget(lineBox);
    v->addLayout(row);

    Panel_TelNumList = new QGroupBox(QStringLiteral("Átirányítás telefonszám"), page);
    Panel_TelNumList->setObjectName(QStringLiteral("Panel_TelNumList"));
    Panel_TelNumList->setCheckable(true); // the check box stands for expanded / collapsed
    auto* tv = new QVBoxLayout(Panel_TelNumList);
    Memo_TelNums = new QListWidget(Panel_TelNumList);
    Memo_TelNums->setObjectName(QStringLiteral("Memo_TelNums"));
    Memo_TelNums->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->addWidget(Memo_TelNums);
    connect(Panel_TelNumList, &QGroupBox::toggled, Memo_TelNums, &QWidget::setVisible);
    Panel_TelNumList->setChecked(false);
    Memo_TelNums->setVisible(false);
    v->addWidget(Panel_TelNumList, 1);

    connect(RadioGr_SelectLine, &QButtonGroup::idClicked, this, &MainWindow::RadioGr_SelectLineClick);
    connect(RadioGr_SelectMode, &QButtonGroup::idClicked, this, &MainWindow::RadioGr_SelectModeClick);
    // A click or the keyboard: whichever line becomes current is the active number.
    connect(Memo_TelNums, &QListWidget::currentRowChanged, this, &MainWindow::setActiveTelNum);
    connect(Memo_TelNums, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { setActiveTelNum(Memo_TelNums->row(item)); });
    connect(Button_SendCommand, &QPushButton::clicked, this,
            [this] { m_client->postSendCommand(int(link::CommandCode::NewMode)); });
    return page;
}

QWidget* MainWindow::buildLostCallsPage() {
    m_lostModel = new book::LostCallsModel(&m_client->lostCalls());
    m_lostCallsPage = new book::LostCallsPage(m_lostModel, this);
    connect(m_lostCallsPage, &book::LostCallsPage::backToCallList, this, &MainWindow::backToCallList);
    connect(m_lostCallsPage, &book::LostCallsPage::loadLostCallsRequested, this, [this] {
        m_client->lostCalls().Button_LoadLostCallsClick(m_client->paths.active().LostCalls);
    });
    return m_lostCallsPage;
}

// ---------------------------------------------------------------- device page

void MainWindow::showTelNums() {
    {
        const QSignalBlocker quiet(Memo_TelNums); // emptying the list is no choice of the user
        Memo_TelNums->clear();
        Memo_TelNums->addItems(m_client->TelNums);
    }
    const int tz = m_client->CurrentTz;
    const int line = RadioGr_SelectLine->checkedId();
    int wanted = m_client->activeTelNum;
    if (tz >= 0 && tz < 5 && line >= 0 && line < 4) wanted = m_client->ActMsdTable[size_t(line)][size_t(tz)];
    // The kept or reported index may name a number the new list does not hold.
    setActiveTelNum(link::activeTelNumWithin(wanted, Memo_TelNums->count()));
}

void MainWindow::setActiveTelNum(int row) {
    if (Memo_TelNums->count() == 0) {
        m_client->activeTelNum = 0;
        return;
    }
    if (row < 0 || row >= Memo_TelNums->count()) return;
    for (int i = 0; i < Memo_TelNums->count(); ++i) {
        QListWidgetItem* it = Memo_TelNums->item(i);
        QFont f = it->font();
        f.setBold(i == row);
        it->setFont(f);
        it->setText((i == row ? QStringLiteral("► ") : QString()) + m_client->TelNums.value(i));
    }
    {
        const QSignalBlocker quiet(Memo_TelNums);
        Memo_TelNums->setCurrentRow(row);
    }
    m_client->activeTelNum = row;
}

void MainWindow::RadioGr_SelectLineClick(int line) {
    m_client->selectedLine = line;
    const int tz = m_client->CurrentTz;
    if (tz < 0 || tz > 4 || line < 0 || line > 3) return; // no table entry to show
    const int mode = m_client->ModeTable[size_t(tz)][size_t(line)];
    if (QAbstractButton* b = RadioGr_SelectMode->button(mode)) {
        b->setChecked(true);
        m_client->selectedMode = mode;
    }
}

void MainWindow::RadioGr_SelectModeClick(int mode) {
    Panel_TelNumList->setChecked(mode == 3); // "Átirányitott" shows the forwarding numbers
    m_client->selectedMode = mode;
    const int tz = m_client->CurrentTz;
    const int line = m_client->selectedLine;
    if (tz >= 0 && tz <= 4 && line >= 0 && line <= 3) m_client->ModeTable[size_t(tz)][size_t(line)] = mode;
}

// ---------------------------------------------------------------- what the client shows

void MainWindow::showError(const AppError& error) { ErrorHandler::HandleAppException(error); }
bool MainWindow::writeFailed() const { return ErrorHandler::writeFailed(); }

void MainWindow::setAccountCell(int row, const QString& text) {
    if (QTableWidgetItem* item = StringGridAccount->item(row, 1)) item->setText(text);
}

void MainWindow::showPathRows(const QStringList& rows) {
    for (int r = 0; r < PathGrid->rowCount(); ++r) {
        auto* item = PathGrid->item(r, 1);
        if (!item) {
            item = new QTableWidgetItem;
            PathGrid->setItem(r, 1, item);
        }
        item->setText(rows.value(r));
    }
}

void MainWindow::showAccess(quint32 mask, bool devControl, bool sendCommand) {
    MaskToChecks(CheckListBox, mask, 0);
    MaskToButtons(RadioGr_SelectLine, mask & 15u, 0);
    const auto items = Filter_Lines->actions();
    for (int i = 1; i < items.size(); ++i) items[i]->setEnabled(calls::CallFilter::lineItemEnabled(i, mask));
    MaskToChecks(CheckListBoxOther, mask, 8);
    Button_DevControl->setEnabled(devControl);
    Button_SendCommand->setEnabled(sendCommand);
}

void MainWindow::setLoginButtonsEnabled(bool enabled) {
    for (const char* name : {"Button_Login", "Button_Login2"})
        if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->setEnabled(enabled);
}

void MainWindow::setReloadEnabled(bool enabled) {
    if (auto* b = findChild<QPushButton*>(QStringLiteral("Button_Reload"))) b->setEnabled(enabled);
}

void MainWindow::setLoginPrefill(const QString& password, bool autoLogin) {
    m_loginPassword = password;
    m_loginAuto = autoLogin;
}

void MainWindow::showLoginDialog() {
    if (findChild<LoginDialog*>()) return; // already open
    auto* dlg = new LoginDialog(m_loginPassword, m_loginAuto, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &LoginDialog::verifyClicked, this, [this](bool on) {
        m_loginAuto = on;
        m_client->setAutoLogin(on);
    });
    connect(dlg, &LoginDialog::loginClicked, this, [this](const QString& password, bool autoLogin) {
        m_loginPassword = password;
        m_client->Login(password, autoLogin);
    });
    dlg->open();
}

void MainWindow::setConnectionFields(const QString& host, const QString& port) {
    HostNameEdit->setText(host);
    ComboBoxPort->setCurrentText(port);
}
QString MainWindow::hostNameText() const { return HostNameEdit->text(); }
QString MainWindow::portText() const { return ComboBoxPort->currentText(); }

void MainWindow::showNotice(const NoticeText& notice) { m_notice->showNotice(notice); }

void MainWindow::closeNotice() {
    // A rejected login stays in view until the user closes it: the closed event that
    // follows the rejection would otherwise take it away at once.
    if (m_notice->current().instruction == QLatin1String("Elutasított bejelentkezés!")) return;
    m_notice->hide();
}

void MainWindow::showConnectionError() {
    auto* dlg = new ConnectionErrorDialog(this);
    connect(dlg, &ConnectionErrorDialog::finishedClosing, this, [this] { m_client->ErrorDialogDialogClose(); });
    dlg->show();
}

void MainWindow::appendDisplay(const QString& text) {
    // Plain text keeps whatever the server sent from being read as markup.
    DisplayMemo->appendPlainText(text);
}
void MainWindow::clearDisplay() { DisplayMemo->clear(); }
void MainWindow::setDisplayVisible(bool visible) { DisplayMemo->setVisible(visible); }
void MainWindow::showReceivedBytes(const QString& text) { StatusBar1Panels[0]->setText(text); }
void MainWindow::showMessage(const QString& text) { statusBar()->showMessage(text, 15000); }

std::unique_ptr<calls::BuildProgress> MainWindow::createBuildProgress() {
    auto window = std::make_unique<calls::BuildProgressWindow>(this);
    window->show();
    return window;
}

void MainWindow::breathe() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

} // namespace drevan

#include "app/ui/MainWindow.h"

#include "app/ui/WidgetHelpers.h"
#include "platform/Clock.h"

#include <QApplication>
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
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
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
    connect(AdvOfficePager, &QStackedWidget::currentChanged, this, &MainWindow::AdvOfficePagerChange);
    buildStatusBar();

    AdvOfficePager->setCurrentIndex(PageCallList);
    AdvNavBar->setCurrentIndex(0);
    AdvOfficePagerChange(PageCallList);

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
    auto* player = new QWidget(panel0);
    player->setObjectName(QStringLiteral("MediaPlayer"));
    player->setMinimumHeight(28);
    v0->addWidget(player);
    auto* picture = new QLabel(panel0);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    v0->addWidget(picture);
    for (QToolButton* b : {Button_FilterDays, Button_FilterType, Button_FilterLine, Button_FilterOp, Button_FilterDate}) {
        b->setParent(panel0);
        v0->addWidget(b);
    }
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

void MainWindow::StoredLastButton(QToolButton* button) { LastButton = button; }

void MainWindow::FilterSelect(QAction* item) {
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu) menu = qobject_cast<QMenu*>(item->parent());
    if (!menu) return;
    menu->setDefaultAction(item);
    // Each menu writes to its own button, whatever was opened last.
    QToolButton* button = Button_FilterLine;
    if (menu == Filter_Ops) button = Button_FilterOp;
    else if (menu == Filter_Direct) button = Button_FilterType;
    else if (menu == Filter_Days) button = Button_FilterDays;
    const int index = item->data().toInt();
    button->setText(item->text().replace(QLatin1String("&&"), QLatin1String("&")));
    const bool changed = button->property("Tag").toInt() != index;
    button->setProperty("Tag", index);
    if (changed) FilterActivate();
}

void MainWindow::FilterSelectRange() {
    Button_FilterDate->setText(QStringLiteral("Szűrve"));
    Filter_Days->setDefaultAction(Filter_Days->actions().value(0));
    Button_FilterDays->setText(QStringLiteral("Mind"));
    Button_FilterDays->setProperty("Tag", -1);
    FilterActivate();
}

void MainWindow::FilterActivate() {
    // Filled in by the call list.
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
    const int index = DefaultItemIndex(Filter_Days);
    if (index == 0) return;
    StoredLastButton(Button_FilterDays);
    // Choosing the same item again recomputes the day range for the new date.
    Button_FilterDays->setProperty("Tag", -1);
    if (QAction* a = Filter_Days->actions().value(index)) {
        Filter_Days->setDefaultAction(a);
        Button_FilterDays->setText(a->text());
        Button_FilterDays->setProperty("Tag", index);
    }
    FilterActivate();
}

void MainWindow::changeEvent(QEvent* event) { QMainWindow::changeEvent(event); }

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
    addTool(QStringLiteral("Button_Login"), QStringLiteral("Bejelentkezés"), QStringLiteral("Felhasználó bejelentkezés"));
    addTool(QStringLiteral("Button_Reload"), QStringLiteral("Frissít"), QStringLiteral("Újratölti a híváslistát"));
    QPushButton* book = addTool(QStringLiteral("AdvGlowButton4"), QStringLiteral("Telefonkönyv"),
                                QStringLiteral("Telefonkönyv szerkesztése"));
    connect(book, &QPushButton::clicked, this, [this] { showPage(PageTelBook); });
    QPushButton* lost = addTool(QStringLiteral("Button_GoLostCall"), QStringLiteral("Nem fogadott"),
                                QStringLiteral("Nem fogadott hívások listája"));
    connect(lost, &QPushButton::clicked, this, [this] { showPage(PageLostCalls); });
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
    StringGrid_Calls->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_Calls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_Calls->setSortingEnabled(false);
    StringGrid_Calls->horizontalHeader()->setSortIndicatorShown(true);
    StringGrid_Calls->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    StringGrid_Calls->verticalHeader()->hide();
    v->addWidget(StringGrid_Calls, 1);
    return page;
}

QWidget* MainWindow::buildSettingsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_Settings"));
    auto* v = new QVBoxLayout(page);
    auto* exportBox = new QGroupBox(QStringLiteral("Híváslista exportálás"), page);
    auto* form = new QFormLayout(exportBox);
    Edit_xls = new QLineEdit(QDir::homePath(), exportBox);
    Edit_xls->setObjectName(QStringLiteral("Edit_xls"));
    Edit_doc = new QLineEdit(exportBox);
    Edit_doc->setObjectName(QStringLiteral("Edit_doc"));
    CheckBox_XLSopen = new QCheckBox(QStringLiteral("XLS megnyitása mentés után"), exportBox);
    CheckBox_XLSopen->setObjectName(QStringLiteral("CheckBox_XLSopen"));
    CheckBox_DOCopen = new QCheckBox(QStringLiteral("DOC megnyitása mentés után"), exportBox);
    CheckBox_DOCopen->setObjectName(QStringLiteral("CheckBox_DOCopen"));
    form->addRow(QStringLiteral("XLS mappa"), Edit_xls);
    form->addRow(QString(), CheckBox_XLSopen);
    form->addRow(QStringLiteral("DOC mappa"), Edit_doc);
    form->addRow(QString(), CheckBox_DOCopen);
    v->addWidget(exportBox);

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
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_TelBook"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Telefonkönyv"),
                         QStringLiteral("a híváslistában található  telefonszámokhoz  adhat nevet és címet"), page));
    auto* back = new QPushButton(QStringLiteral("Vissza"), page);
    back->setObjectName(QStringLiteral("Button_GotoCallList"));
    back->setToolTip(QStringLiteral("Vissza"));
    connect(back, &QPushButton::clicked, this, &MainWindow::backToCallList);
    v->addWidget(back, 0, Qt::AlignLeft);
    v->addStretch(1);
    return page;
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
    cv->addWidget(StringGridAccount);
    form->addRow(connBox);
    v->addWidget(tcp);

    auto* rights = new QGroupBox(QStringLiteral("Felhasználói engedélyek"), page);
    auto* rh = new QHBoxLayout(rights);
    auto makeChecks = [rights](const QString& name, const QString& caption, const QStringList& items) {
        auto* box = new QGroupBox(caption, rights);
        auto* bv = new QVBoxLayout(box);
        auto* list = new QListWidget(box);
        list->setObjectName(name);
        for (const QString& t : items) {
            auto* it = new QListWidgetItem(t, list);
            it->setFlags(Qt::ItemIsEnabled); // display only: the user cannot change the ticks
            it->setCheckState(Qt::Unchecked);
        }
        bv->addWidget(list);
        return std::pair{box, list};
    };
    QStringList lines;
    for (int i = 1; i <= 8; ++i) lines << QStringLiteral("Vonal %1").arg(i);
    auto [linesBox, linesList] = makeChecks(QStringLiteral("CheckListBox"), QStringLiteral(" Megtekintésre engedélyezve "), lines);
    auto [otherBox, otherList] = makeChecks(
        QStringLiteral("CheckListBoxOther"), QStringLiteral(" Értesítések "),
        {QStringLiteral("Új hívás értesítés"), QStringLiteral("Hívó fél száma értesítés"), QStringLiteral("Fájl név módosítása"),
         QStringLiteral("Üzemmód váltás"), QStringLiteral("Híváslista megnyitás")});
    CheckListBox = linesList;
    CheckListBoxOther = otherList;
    rh->addWidget(linesBox);
    rh->addWidget(otherBox);
    DisplayMemo = new QPlainTextEdit(rights);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);
    DisplayMemo->setMaximumBlockCount(10000);
    DisplayMemo->setVisible(false);
    rh->addWidget(DisplayMemo, 1);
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
    v->addStretch(1);
    return page;
}

QWidget* MainWindow::buildLostCallsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page_LostCalls"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Nem fogadott hívások"),
                         QStringLiteral("a listában az elveszett hívásokat tekintheti meg"), page));
    auto* back = new QPushButton(QStringLiteral("Vissza"), page);
    back->setObjectName(QStringLiteral("Button_GotoCallist"));
    back->setToolTip(QStringLiteral("Vissza"));
    connect(back, &QPushButton::clicked, this, &MainWindow::backToCallList);
    v->addWidget(back, 0, Qt::AlignLeft);
    v->addStretch(1);
    return page;
}

} // namespace drevan

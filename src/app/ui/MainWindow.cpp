/*
 * Builds the main window and routes between the user, the pages and the RecorderClient, which the
 * window owns and which reports back through the ClientView methods at the end. The constructor
 * creates the client, then the navigation bar, the page stack and the status bar. Only then does
 * it wire the player and the call list, because those links need widgets from all three.
 * Navigation works by index: nav bar panels and page buttons set the stack's current page, and a
 * page change enables the filter buttons only on the call list. A one-second timer drives the
 * status clock and catches date changes and clock adjustments, and closing is handed to the client
 * in steps, deferred while a long step runs.
 */
#include "app/ui/MainWindow.h"

#include "app/core/RecorderClient.h"
#include "app/ui/CallListPage.h"
#include "app/ui/ConnectionPage.h"
#include "app/ui/DevicePage.h"
#include "app/ui/Dialogs.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/ExportActions.h"
#include "app/ui/FilterPanel.h"
#include "app/ui/FoldersPage.h"
#include "app/ui/InfoPage.h"
#include "app/ui/PlayerPanel.h"
#include "app/ui/StatsPage.h"
#include "app/ui/WidgetHelpers.h"
#include "book/BookModels.h"
#include "book/ui/BookPages.h"
#include "calls/ui/BuildProgressWindow.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBox>
#include <QVBoxLayout>

namespace drevan {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Drevan Call Recorder Client"));
    // Set before the first tick. A default QDate is invalid, so otherwise the tick at the end of
    // the constructor would see a new day and queue a date change.
    ProgDate = Clock::today();
    // The client takes this window as its ClientView. ExportActions below needs the client, so the
    // client comes first.
    m_client = std::make_unique<RecorderClient>(*this);
    m_notice = new NoticeWindow(this);
    m_exports = new ExportActions(this, *m_client);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("AdvOfficePager"));
    row->addWidget(buildNavBar());
    row->addWidget(m_pages, 1);
    setCentralWidget(central);
    buildPages();
    // Connected only after the pages are added: the first addWidget moves the stack from -1 to 0
    // and would otherwise fire the handler during construction.
    connect(m_pages, &QStackedWidget::currentChanged, this, &MainWindow::AdvOfficePagerChange);
    buildStatusBar();

    m_pages->setCurrentIndex(PageCallList);
    m_navBar->setCurrentIndex(0);
    // setCurrentIndex emits nothing when the stack is already on 0, so the handler is called once
    // by hand to set the filter buttons.
    AdvOfficePagerChange(PageCallList);

    calls::CallList& list = m_client->callList();
    // The progress panel is shared: the filtering shows its percentage, the player its place.
    connect(&list, &calls::CallList::filterProgress, m_player, &PlayerPanel::showFilterProgress);
    connect(&list, &calls::CallList::countersChanged, m_player, &PlayerPanel::filterFinished);
    // Needs panel 4 and the progress bar from buildStatusBar, and the call view from buildPages,
    // so it must follow both.
    m_player->attach(m_callListPage->callView(), m_statusPanels[4], m_statusProgress,
                     [this](const AppError& e) { showError(e); });
    connect(&list, &calls::CallList::malformedRecords, this,
            [this](int n) { showMessage(calls::CallList::malformedText(n)); });

    resize(750, 517);
    // rect() is read after the resize, so the 750 × 517 window is what gets centred on the work
    // area.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer101"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::onTimerTick);
    m_monotonic.start();
    m_wallAtLastTick = QDateTime::currentMSecsSinceEpoch();
    m_timer->start();
    // Runs once at once, so the clock panel is filled without waiting for the first second.
    onTimerTick();
}

MainWindow::~MainWindow() {
    // Stopped first, so no tick reaches pages that are being torn down.
    if (m_timer) m_timer->stop();
    // The pages show models that point into the client: they go first, the models next.
    delete takeCentralWidget();
    // Without this order the models, being members, would be destroyed before the QWidget base
    // deletes the child pages that still show them.
    m_bookModel.reset();
    m_lostModel.reset();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // While the client's FInitialized stays false, every show repeats FormShow and the loading of
    // the export settings; once it is true, later shows do nothing here.
    if (m_client->FInitialized) return;
    m_client->FormShow();
    m_exports->showSettings();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Space toggles play; Shift+Space and all other keys go to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        m_player->controller().togglePlay();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // FormCloseQuery runs on every attempt, including each retry below.
    m_client->FormCloseQuery();
    if (m_client->isLongStepRunning()) {
        // The step sees the abort flag at its next pause; the close steps run once it has
        // unwound, never in the middle of it.
        event->ignore();
        // The close is retried every 50 ms until the long step has ended.
        QTimer::singleShot(50, this, &QWidget::close);
        return;
    }
    // m_closed makes the settings store, the device close and FormClose run only once, even if
    // closeEvent is entered again.
    if (!m_closed) {
        m_closed = true;
        m_exports->storeSettings();
        m_player->controller().closeDevice(); // the first close step
        m_client->FormClose();
    }
    QMainWindow::closeEvent(event);
}

// ---------------------------------------------------------------- navigation

QWidget* MainWindow::buildNavBar() {
    // Panel 0 holds the player, filters and statistics button; panel 1 holds the settings buttons.
    // AdvNavBarPanelActivate maps the two panels to pages.
    m_navBar = new QToolBox(this);
    m_navBar->setObjectName(QStringLiteral("AdvNavBar"));
    m_navBar->setFixedWidth(180);

    auto* panel0 = new QWidget(m_navBar);
    panel0->setObjectName(QStringLiteral("AdvNavBarPanel"));
    auto* v0 = new QVBoxLayout(panel0);
    auto* playLabel = new QLabel(QStringLiteral("Lejátszás"), panel0);
    playLabel->setObjectName(QStringLiteral("LabelPlay"));
    v0->addWidget(playLabel);
    m_player = new PlayerPanel(panel0);
    v0->addWidget(m_player);
    auto* picture = new QLabel(panel0);
    picture->setAccessibleName(QStringLiteral("Lejátszás"));
    picture->setObjectName(QStringLiteral("Image1"));
    // A style icon, so it follows the platform theme; a 48 × 48 pixmap is taken from it.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    v0->addWidget(picture);
    // The filter panel works on the client's call list, so m_client must exist before buildNavBar
    // runs.
    m_filters = new FilterPanel(m_client->callList(), panel0);
    v0->addWidget(m_filters);
    QPushButton* stats = pageButton(QStringLiteral("Button_Stats"), QStringLiteral("Statisztika"),
                                    QStringLiteral("Statisztika"), PageStats);
    stats->setAccessibleName(QStringLiteral("Statisztika"));
    v0->addWidget(stats);
    v0->addStretch(1);
    m_navBar->addItem(panel0, QStringLiteral("Híváslista"));

    auto* panel1 = new QWidget(m_navBar);
    panel1->setObjectName(QStringLiteral("AdvNavBarPanel2"));
    auto* v1 = new QVBoxLayout(panel1);
    v1->addWidget(pageButton(QStringLiteral("AdvGlowButton3"), QStringLiteral("Mappák beállításai"),
                             QStringLiteral("Mappák"), PageSettings));
    v1->addWidget(pageButton(QStringLiteral("AdvGlowButton1"), QStringLiteral("Rendszer beállítások"),
                             QStringLiteral("Rendszer"), PageLanSetting));
    v1->addWidget(pageButton(QStringLiteral("Button_telbook"), QStringLiteral("Telefonkönyv"),
                             QStringLiteral("Telefonkönyv"), PageTelBook));
    m_deviceButton = pageButton(QStringLiteral("Button_DevControl"), QStringLiteral("Készülék távvezérlés"),
                                QStringLiteral("Távvezérlés"), PageDeviceCntrl);
    m_deviceButton->setEnabled(false); // the access mask enables it
    v1->addWidget(m_deviceButton);
    v1->addStretch(1);
    m_navBar->addItem(panel1, QStringLiteral("Beállítás"));
    // The panels' captions are the keyboard's way between the two panels (Space opens
    // one); the scroll areas that hold the panels are no stop of their own.
    QList<QWidget*> captions;
    // Only direct children are scanned: QToolBox's caption buttons and the scroll areas it puts
    // around each panel.
    for (QWidget* part : m_navBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (part->inherits("QToolBoxButton")) {
            part->setFocusPolicy(Qt::StrongFocus);
            captions << part;
        } else if (qobject_cast<QScrollArea*>(part)) {
            part->setFocusPolicy(Qt::NoFocus);
        }
    }
    // Tab goes down the bar as it is drawn: a caption, then its panel's controls (the
    // closed panel's are hidden and passed by), then the next caption.
    if (captions.size() == 2)
        chainTabOrder(QList<QWidget*>{captions[0]} + tabStops(panel0) + QList<QWidget*>{captions[1]} +
                      tabStops(panel1));

    // Connected after the panels are added, so building them calls no handler.
    connect(m_navBar, &QToolBox::currentChanged, this, &MainWindow::AdvNavBarPanelActivate);
    return m_navBar;
}

QPushButton* MainWindow::pageButton(const QString& name, const QString& hint, const QString& text,
                                    Page page) {
    // The lambda captures page by value, so each button shows its own page whichever panel is
    // open.
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, this, [this, page] { showPage(page); });
    return b;
}

// The pages in the order of the Page indexes.
void MainWindow::buildPages() {
    // Pages are added in enum order, because showPage passes the Page value straight to
    // setCurrentIndex: CallList 0, Settings 1 (folders), TelBook 2, LanSetting 3 (connection),
    // Info 4, DeviceCntrl 5, LostCalls 6, Stats 7. Moving an addWidget would show the wrong page.
    m_callListPage = new CallListPage(*m_client, *m_exports, m_pages);
    // The export actions work on the list page's view, so they are given it once the page exists.
    m_exports->setCallView(m_callListPage->callView());
    connect(m_callListPage, &CallListPage::loginRequested, this, &MainWindow::showLoginDialog);
    connect(m_callListPage, &CallListPage::phoneBookRequested, this, [this] { showPage(PageTelBook); });
    connect(m_callListPage, &CallListPage::lostCallsRequested, this, [this] { showPage(PageLostCalls); });
    m_pages->addWidget(m_callListPage);

    m_foldersPage = new FoldersPage(*m_exports, m_pages);
    m_pages->addWidget(m_foldersPage);

    // The model is owned here rather than by the page, and it points at the client's phone book.
    m_bookModel = std::make_unique<book::PhoneBookModel>(&m_client->phoneBook());
    m_telBookPage = new book::TelBookPage(m_bookModel.get(), m_pages);
    connect(m_telBookPage, &book::TelBookPage::backToCallList, this, &MainWindow::onTelBookBack);
    m_pages->addWidget(m_telBookPage);

    m_connectionPage = new ConnectionPage(*m_client, m_pages);
    connect(m_connectionPage, &ConnectionPage::loginRequested, this, &MainWindow::showLoginDialog);
    m_pages->addWidget(m_connectionPage);

    m_pages->addWidget(new InfoPage(m_pages));

    m_devicePage = new DevicePage(*m_client, m_pages);
    connect(m_devicePage, &DevicePage::statusMessage, this, &MainWindow::showMessage);
    m_pages->addWidget(m_devicePage);

    m_lostModel = std::make_unique<book::LostCallsModel>(&m_client->lostCalls());
    m_lostCallsPage = new book::LostCallsPage(m_lostModel.get(), m_pages);
    connect(m_lostCallsPage, &book::LostCallsPage::backToCallList, this, &MainWindow::backToCallList);
    // The lambda reads the lost-calls path of the client's active path set when the button is
    // clicked, not when it is connected.
    connect(m_lostCallsPage, &book::LostCallsPage::loadLostCallsRequested, this,
            [this] { m_client->lostCalls().Button_LoadLostCallsClick(m_client->paths.active().LostCalls); });
    m_pages->addWidget(m_lostCallsPage);

    m_statsPage = new StatsPage(m_client->callList(), m_client->lostCalls(), &m_client->gate(), m_pages);
    connect(m_client.get(), &RecorderClient::listBuilt, m_statsPage, &StatsPage::markStale);
    m_pages->addWidget(m_statsPage);
}

void MainWindow::AdvNavBarPanelActivate(int newIndex) {
    // Panel 0 shows the call list and any other panel the info page; for example, opening panel 1
    // shows PageInfo.
    m_pages->setCurrentIndex(newIndex == 0 ? PageCallList : PageInfo);
}

void MainWindow::AdvOfficePagerChange(int index) {
    // Only the call list page gets working filter buttons; every other page disables them.
    m_filters->setButtonsEnabled(index == PageCallList);
}

void MainWindow::showPage(Page page) {
    m_pages->setCurrentIndex(page);
}

void MainWindow::backToCallList() {
    // Switching the panel emits currentChanged, and AdvNavBarPanelActivate then shows the call
    // list. When panel 0 is already open no signal comes, so the page is set directly.
    if (m_navBar->currentIndex() != 0)
        m_navBar->setCurrentIndex(0); // the panel rule shows the call list
    else
        showPage(PageCallList);
}

void MainWindow::onTelBookBack() {
    // The window returns to the call list first, and only then does the client handle the return
    // from the book.
    backToCallList();
    m_client->bookBackToCallList();
}

// ---------------------------------------------------------------- timer

void MainWindow::onTimerTick() {
    const QDateTime now = Clock::now();
    // Panel 0 shows the clock.
    setStatusText(0, now.toString(QStringLiteral("hh:mm:ss")));
    // A wall-clock jump against the monotonic timer means the clock was set.
    const qint64 wall = QDateTime::currentMSecsSinceEpoch();
    // restart returns the milliseconds since the last tick and starts timing again. Example: last
    // wall 10 000, 1 000 ms elapsed and wall now 3 611 000 give a gap of 3 600 000, which is over
    // 2 000, so the clock was set.
    const qint64 expected = m_wallAtLastTick + m_monotonic.restart();
    const bool clockSet = std::llabs(wall - expected) > 2000;
    m_wallAtLastTick = wall;
    // A new day and a clock adjustment both queue WMTimeChange, so the filters update after this
    // tick returns rather than inside it. ProgDate is updated before the call is queued.
    if (now.date() != ProgDate) {
        ProgDate = now.date();
        QMetaObject::invokeMethod(this, &MainWindow::WMTimeChange, Qt::QueuedConnection);
    } else if (clockSet) {
        QMetaObject::invokeMethod(this, &MainWindow::WMTimeChange, Qt::QueuedConnection);
    }
}

void MainWindow::WMTimeChange() {
    // Tells the filter panel that the date moved, whether by a new day or a set clock.
    m_filters->dateChanged();
}

// ---------------------------------------------------------------- status bar

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    // Fixed widths in pixels. Panel 0 is filled by the clock tick, and panel 4, centred and
    // starting at 00:00, is handed to the player together with the progress bar.
    const int widths[5] = {70, 186, 83, 120, 82};
    const QString texts[5] = {QString(), QStringLiteral("Felhasználó:"), QStringLiteral("Idözóna:"),
                              QStringLiteral("Master: Disconnect"), QStringLiteral("00:00")};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(texts[i], bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFixedWidth(widths[i]);
        l->setFrameShape(QFrame::StyledPanel);
        if (i == 4) l->setAlignment(Qt::AlignCenter);
        m_statusPanels[i] = l;
        bar->addWidget(l);
    }
    m_statusProgress = new QProgressBar(bar);
    m_statusProgress->setObjectName(QStringLiteral("StatusPanel5"));
    m_statusProgress->setRange(0, 100);
    m_statusProgress->setValue(0);
    m_statusProgress->setTextVisible(false);
    m_statusProgress->setFixedWidth(50);
    bar->addWidget(m_statusProgress);
}

void MainWindow::setStatusText(int panel, const QString& text) {
    // Indexes outside 0 to 4 are ignored, and so are calls made before buildStatusBar, while the
    // panels are still null.
    if (panel >= 0 && panel < 5 && m_statusPanels[panel]) m_statusPanels[panel]->setText(text);
}

// ---------------------------------------------------------------- what the client shows

void MainWindow::showError(const AppError& error) {
    ErrorHandler::HandleAppException(error);
}
bool MainWindow::writeFailed() const {
    return ErrorHandler::writeFailed();
}

void MainWindow::setAccountCell(int row, const QString& text) {
    m_connectionPage->setAccountCell(row, text);
}
void MainWindow::showPathRows(const QStringList& rows) {
    m_foldersPage->showPathRows(rows);
}

// The access mask goes to three pages, while devControl alone decides whether the device button,
// disabled at start, becomes usable.
void MainWindow::showAccess(quint32 mask, bool devControl, bool sendCommand) {
    m_connectionPage->showRights(mask);
    m_devicePage->showAccess(mask, sendCommand);
    m_filters->showLineAccess(mask);
    m_deviceButton->setEnabled(devControl);
}

void MainWindow::setLoginButtonsEnabled(bool enabled) {
    m_callListPage->setLoginEnabled(enabled);
    m_connectionPage->setLoginEnabled(enabled);
}

void MainWindow::setReloadEnabled(bool enabled) {
    m_callListPage->setReloadEnabled(enabled);
}

// Kept for the next LoginDialog; nothing is shown until showLoginDialog runs.
void MainWindow::setLoginPrefill(const QString& password, bool autoLogin) {
    m_loginPassword = password;
    m_loginAuto = autoLogin;
}

void MainWindow::showLoginDialog() {
    // findChild searches all descendants, so a second request while a dialog is open is dropped.
    if (findChild<LoginDialog*>()) return; // already open
    auto* dlg = new LoginDialog(m_loginPassword, m_loginAuto, this);
    // open() shows the dialog window-modal without blocking. WA_DeleteOnClose frees it when it
    // closes, so the next request finds none and opens a new one.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(dlg, &LoginDialog::verifyClicked, this, [this](bool on) {
        m_loginAuto = on;
        m_client->setAutoLogin(on);
    });
    connect(dlg, &LoginDialog::loginClicked, this, [this](const QString& password, bool autoLogin) {
        // The password is remembered for the next showing before the client tries it.
        m_loginPassword = password;
        m_client->login(password, autoLogin);
    });
    dlg->open();
}

void MainWindow::setConnectionFields(const QString& host, const QString& port) {
    m_connectionPage->setConnectionFields(host, port);
}
QString MainWindow::hostNameText() const {
    return m_connectionPage->hostNameText();
}
QString MainWindow::portText() const {
    return m_connectionPage->portText();
}

void MainWindow::showNotice(const NoticeText& notice) {
    m_notice->showNotice(notice);
}

void MainWindow::closeNotice() {
    // A rejected login stays in view until the user closes it: the closed event that
    // follows the rejection would otherwise take it away at once.
    if (m_notice->current().instruction == QLatin1String("Elutasított bejelentkezés!")) return;
    m_notice->hide();
}

void MainWindow::showConnectionError() {
    auto* dlg = new ConnectionErrorDialog(this);
    // The client is told only when the dialog reports that it has finished closing.
    connect(dlg, &ConnectionErrorDialog::finishedClosing, this,
            [this] { m_client->ErrorDialogDialogClose(); });
    dlg->show();
}

void MainWindow::appendDisplay(const QString& text) {
    m_connectionPage->appendDisplay(text);
}
void MainWindow::clearDisplay() {
    m_connectionPage->clearDisplay();
}
void MainWindow::setDisplayVisible(bool visible) {
    m_connectionPage->setDisplayVisible(visible);
}
void MainWindow::showReceivedBytes(const QString& text) {
    m_connectionPage->showReceivedBytes(text);
}
void MainWindow::showTelNums() {
    m_devicePage->ShowTelNums();
}
void MainWindow::showMessage(const QString& text) {
    // Status messages disappear after 15 s.
    statusBar()->showMessage(text, 15000);
}

std::unique_ptr<calls::BuildProgress> MainWindow::createBuildProgress() {
    // The window is shown before it is returned, and the caller owns it through the unique_ptr.
    auto window = std::make_unique<calls::BuildProgressWindow>(this);
    window->show();
    return window;
}

void MainWindow::breathe() {
    // Handles pending events for at most 20 ms, so the window keeps responding during a long step.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace drevan

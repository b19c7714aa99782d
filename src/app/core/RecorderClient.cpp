#include "app/core/RecorderClient.h"

#include "app/AppHelpers.h"
#include "calls/LocalSearch.h"
#include "link/RemotePaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QTimer>
#include <algorithm>

namespace drevan {

namespace {
const QString kTitle = QStringLiteral("Drevan Call Recorder Client");
const QString kNetworkTitle = QStringLiteral("Hálózati kapcsolat");
QString lineLabel(qint64 line) {
    if (line == 0) return QStringLiteral("Mind");
    if (line >= 1 && line <= 8) return QStringLiteral("Vonal %1").arg(line);
    return QString::number(line);
}
} // namespace

// While a long step runs, work that would change its data waits (see whenIdle).
class RecorderClient::LongStep {
public:
    explicit LongStep(RecorderClient& c) : m_c(c) { ++m_c.m_longStep; }
    ~LongStep() {
        if (--m_c.m_longStep == 0)
            QMetaObject::invokeMethod(&m_c, [c = &m_c] { c->runDeferred(); }, Qt::QueuedConnection);
    }

private:
    RecorderClient& m_c;
};

RecorderClient::RecorderClient(ClientView& view, QObject* parent)
    : QObject(parent), m_view(view), m_processor(*this) {
    connect(&m_conn, &ServerConnection::connected, this, &RecorderClient::onConnected);
    connect(&m_conn, &ServerConnection::connectFailed, this, &RecorderClient::onConnectFailed);
    connect(&m_conn, &ServerConnection::closed, this, &RecorderClient::onClosed);
    connect(&m_conn, &ServerConnection::repliesReady, this, [this] {
        m_view.setReloadEnabled(true);
        while (m_conn.framer().hasReply()) m_replies.push_back(m_conn.framer().takeReply());
        processQueuedReplies();
    });
    connect(&m_lost, &book::LostCalls::linesDropped, this,
            [this](const QString& text) { m_view.showMessage(text); });
    connect(&m_conn, &ServerConnection::repliesDropped, this, [this] {
        const link::LineFramer& f = m_conn.framer();
        report(AppError(AppError::Kind::Reply,
                        QStringLiteral("A szerver válasza túllépte a korlátot (%1 bájt, %2 sor), eldobva.")
                            .arg(f.maxFrameBytes())
                            .arg(f.maxFrameLines())));
    });

    calls::CallList::Services services;
    services.breathe = [this] { m_view.breathe(); };
    services.progressWindow = [this] { return m_view.createBuildProgress(); };
    services.remotePath = [this](const QString& p) { return link::RemotePath(RemoteComputer, p); };
    services.lookup = [this](const QString& number) -> std::optional<calls::BookEntry> {
        const book::GridHit hit = m_book.FindInGrid(number);
        if (hit.col < 0) return std::nullopt;
        const book::NameAddress na = m_book.nameAddressAt(hit);
        return calls::BookEntry{na.name, na.address};
    };
    services.addToBook = [this](const QString& number) { addNumberToBook(number); };
    m_calls.setServices(std::move(services));
}

RecorderClient::~RecorderClient() = default;

// ---------------------------------------------------------------- lifecycle

void RecorderClient::FormShow() {
    if (FInitialized) return;
    FInitialized = true;
    try {
        paths.checkDrevanKey();
    } catch (const AppError& e) {
        // A registry value of the wrong type: shown, and the rest of the start-up skipped.
        report(e);
        return;
    }
    SettingsFile file(SettingsFileName());
    if (file.load(settings) == IniFile::LoadStatus::Unreadable) {
        settingsUnreadable = true;
        report(file.loadError());
    }
    m_conn.framer().setLimits(settings.maxReplyBytes, settings.maxReplyLines);
    m_view.setConnectionFields(settings.hostName, settings.port);
    CurrentUser = settings.currentUser;
    CurrentPwd = settings.currentPwd;
    UserAccess = settings.userAccess;
    AutoLogin = settings.autoLogin;
    paths.stored = settings.stored;
    paths.firstShowing();
    exports = loadExportSettings(paths.drevanIsOk);
    m_view.setLoginPrefill(CurrentPwd, AutoLogin);
    m_book.load(paths.active().TBookPath); // silent: a damaged book never stops the start
    showActivePaths();
    if (AutoLogin) {
        if (CurrentPwd.isEmpty())
            m_view.showLoginDialog();
        else
            postConnectServer();
    }
}

QString RecorderClient::bookFolderForSave() const {
    // With a local installation the book lives where the next start will look for it.
    return paths.drevanIsOk ? paths.drevan.TBookPath : paths.active().TBookPath;
}

void RecorderClient::FormClose() {
    m_abort = true;
    const QString regError = Save_RegData(exports, paths.drevanIsOk);
    if (!regError.isEmpty()) report(AppError(AppError::Kind::Registry, regError));

    if (!settingsUnreadable) {
        try {
            Settings s = settings;
            s.hostName = m_view.hostNameText();
            s.port = m_view.portText();
            s.currentUser = CurrentUser;
            s.currentPwd = CurrentPwd;
            s.userAccess = UserAccess;
            s.autoLogin = AutoLogin;
            SettingsFile(SettingsFileName()).save(s, paths.forSettingsFile());
        } catch (const AppError& e) {
            report(e);
        }
    }
    if (!m_view.writeFailed()) {
        try {
            m_book.save(bookFolderForSave());
        } catch (const AppError& e) {
            report(e);
        }
    }
}

// ---------------------------------------------------------------- posting

void RecorderClient::postConnectServer() {
    QMetaObject::invokeMethod(this, &RecorderClient::ConnectServer, Qt::QueuedConnection);
}
void RecorderClient::postApplyAccess(quint32 mask) {
    QMetaObject::invokeMethod(this, [this, mask] { ApplyAccess(mask); }, Qt::QueuedConnection);
}
void RecorderClient::postSendCommand(int code) {
    QMetaObject::invokeMethod(this, [this, code] { SendCommand(code); }, Qt::QueuedConnection);
}
void RecorderClient::postBuildCallList() {
    QMetaObject::invokeMethod(this, &RecorderClient::BuildCallList, Qt::QueuedConnection);
}
void RecorderClient::postNotice(link::Notice code, qint64 param) {
    QMetaObject::invokeMethod(this, [this, code, param] { ShowNotice(code, param); }, Qt::QueuedConnection);
}

void RecorderClient::whenIdle(std::function<void()> work) {
    if (m_longStep > 0 || m_processing || !m_deferred.empty()) {
        m_deferred.push_back(std::move(work)); // keeps the order of earlier deferred work
        runDeferred();
    } else {
        work();
    }
}

void RecorderClient::runDeferred() {
    // One loop drains both queues: deferred work first (it was queued by earlier
    // replies), then the next reply. Re-entry from inside a step is a no-op.
    if (m_draining) return;
    m_draining = true;
    while (m_longStep == 0 && !m_processing) {
        if (!m_deferred.empty()) {
            auto work = std::move(m_deferred.front());
            m_deferred.erase(m_deferred.begin());
            try {
                work();
            } catch (const AppError& e) {
                report(e);
            }
            continue;
        }
        if (m_replies.empty()) break;
        // Every reply arrives split at every line break: the framer splits at the end of
        // a frame, the local search never makes a line holding one, handOverReply splits.
        QStringList reply = std::move(m_replies.front());
        m_replies.pop_front();
        m_processing = true;
        try {
            m_processor.process(std::move(reply));
        } catch (const AppError& e) {
            m_processing = false;
            report(e);
        }
        m_processing = false;
    }
    m_draining = false;
}

// ---------------------------------------------------------------- connection

void RecorderClient::ConnectServer() {
    m_view.showNotice({kNetworkTitle, QStringLiteral("Kapcsolódás a kiszolgálóhoz.."), QString(), QString(), 0});
    m_conn.open(m_view.hostNameText(), m_view.portText());
}

void RecorderClient::onConnected() {
    UserConnected = true;
    m_accessAccepted = false;
    ldataReceived = false;
    OwnComputer = QHostInfo::localHostName().toUpper();
    const QString peer = m_conn.peerAddressText();
    m_view.setAccountCell(0, peer);
    paths.connectionOpened();
    m_view.setLoginButtonsEnabled(false);
    m_awaitingLogin = true;
    // The server's name is looked up before the login command goes out, so that the
    // access section can tell whether the server runs on this computer.
    m_lookupId = QHostInfo::lookupHost(peer, this, [this, peer](const QHostInfo& info) {
        m_lookupId = -1;
        QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
        if (name.isEmpty() || name == peer) name = peer;
        onRemoteNameKnown(name.toUpper());
    });
}

void RecorderClient::onRemoteNameKnown(const QString& name) {
    if (!UserConnected) return;
    RemoteComputer = name;
    m_view.setAccountCell(1, RemoteComputer);
    postSendCommand(int(link::CommandCode::Login));
    m_view.closeNotice();
}

void RecorderClient::onConnectFailed(int code) { postNotice(link::Notice::ConnectionFailed, code); }

void RecorderClient::onClosed() {
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    for (int r = 0; r < 4; ++r) m_view.setAccountCell(r, QString());
    m_view.setLoginButtonsEnabled(true);
    m_view.setReloadEnabled(true);
    m_replies.clear();
    m_conn.framer().clearReplies();
    m_view.showAccess(0, false, false);
    m_view.activateCallListPanel();
    paths.connectionClosed();
    UserConnected = false;
    DevStatus = false;
    OffLineMode = true;
    m_accessAccepted = false;
    m_awaitingLogin = false;
    m_view.setWindowTitle(kTitle);
    whenIdle([this] { m_calls.clearList(); });
    m_view.setStatusText(1, QStringLiteral("Felhasználó:"));
    m_view.setStatusText(2, QStringLiteral("Idözóna: - -"));
    m_view.setStatusText(3, QStringLiteral("Master: Disconnect"));
    m_view.closeNotice(); // the rejected-login notice is kept by the view
    showActivePaths();
}

void RecorderClient::DisconnectButtonClick() { m_conn.close(); }

void RecorderClient::ErrorDialogDialogClose() {
    m_view.showAccess(UserAccess, BitOf(UserAccess, 11), false);
    try {
        paths.checkDrevanKey();
    } catch (const AppError& e) {
        report(e);
    }
    postApplyAccess(UserAccess);
}

// ---------------------------------------------------------------- login and access

void RecorderClient::Login(const QString& password, bool autoLogin) {
    if (!m_conn.isIdle() || m_awaitingLogin) return; // a connection is opening or waits for its answer
    if (password.isEmpty()) {
        postNotice(link::Notice::PasswordMissing, 0);
        return;
    }
    m_view.setWindowTitle(kTitle);
    CurrentPwd = password;
    AutoLogin = autoLogin;
    postConnectServer();
}

void RecorderClient::ApplyAccess(quint32 mask) {
    whenIdle([this, mask] {
        m_view.setStatusText(1, QStringLiteral("Felhasználó: %1").arg(CurrentUser));
        m_view.setAccountCell(2, CurrentUser);
        m_view.setAccountCell(3, LocalMode ? QStringLiteral("Helyi") : QStringLiteral("Hálózati"));
        OffLineMode = !UserConnected;
        m_view.showAccess(mask, BitOf(mask, 11), !OffLineMode);
        m_calls.resetLineFilter();
        m_view.setWindowTitle(kTitle + (OffLineMode ? QStringLiteral(" - OffLine") : QStringLiteral(" - OnLine")));
        paths.accessApplied(UserConnected);
        UserAccess = mask;
        showActivePaths();
        m_view.activateCallListPanel();
        if (OffLineMode)
            LocalSearch();
        else
            postSendCommand(int(link::CommandCode::GetList));
    });
}

void RecorderClient::Button_ReloadClick() {
    if (UserConnected && !OffLineMode) {
        m_view.setReloadEnabled(false);
        postSendCommand(int(link::CommandCode::GetList));
        QTimer::singleShot(reloadRearmMs, this, [this] { m_view.setReloadEnabled(true); });
    } else if (OffLineMode) {
        m_view.showLoginDialog();
    } else {
        ErrorDialogDialogClose();
    }
}

link::CommandState RecorderClient::commandState() const {
    link::CommandState s;
    s.currentPwd = CurrentPwd;
    s.userAccess = UserAccess;
    s.selectedLine = selectedLine;
    s.selectedMode = selectedMode;
    s.devStatus = DevStatus;
    s.ldataReceived = ldataReceived;
    s.currentTz = CurrentTz;
    s.modeTable = ModeTable;
    s.activeTelNum = activeTelNum;
    return s;
}

void RecorderClient::SendCommand(int code) {
    const link::SendResult r = link::SendCommand(code, commandState(), m_conn);
    if (r == link::SendResult::PasswordNotSendable) ShowNotice(link::Notice::PasswordMissing, 0);
}

void RecorderClient::ShowNotice(link::Notice code, qint64 param) {
    switch (code) {
    case link::Notice::ConnectionFailed: m_view.showConnectionError(); break;
    case link::Notice::LoginRejected:
        m_conn.close();
        m_view.showNotice({kNetworkTitle, QStringLiteral("Elutasított bejelentkezés!"), CurrentUser, QString(), 0});
        break;
    case link::Notice::PasswordMissing:
        report(AppError(AppError::Kind::General, QStringLiteral("Adjon meg felhasználói jelszót!")));
        break;
    case link::Notice::Connecting:
        m_view.showNotice({kNetworkTitle, QStringLiteral("Kapcsolódás a kiszolgálóhoz.."), QString(), QString(), 0});
        break;
    case link::Notice::IncomingCall:
        m_view.showNotice({QStringLiteral("Új hívás érkezett"), QStringLiteral("Hívó: ") + CallerMsd,
                           CallerName + QStringLiteral("\r\n") + CallerAddr,
                           QStringLiteral("Fogadás innen: %1").arg(lineLabel(param)), 15000});
        break;
    }
}

// ---------------------------------------------------------------- replies

void RecorderClient::handOverReply(QStringList reply) {
    m_replies.push_back(link::LineFramer::resplit(reply));
    processQueuedReplies();
}

void RecorderClient::processQueuedReplies() { runDeferred(); }

void RecorderClient::addToDisplay(const QStringList& reply) {
    // The display keeps its last lines only: a list of a million calls, joined and laid
    // out whole just to be cut down again, would hold the window for minutes.
    const qsizetype from = std::max<qsizetype>(0, reply.size() - ClientView::kDisplayLines);
    m_view.appendDisplay((from == 0 ? reply : reply.mid(from)).join(QStringLiteral("\r\n")));
}

void RecorderClient::datfiles(QStringList starts, QStringList ends, QStringList wavs) {
    // A running build took its lists when it started: these wait for the next build.
    link::appendTaken(handOver.starts, std::move(starts));
    link::appendTaken(handOver.ends, std::move(ends));
    link::appendTaken(handOver.audioFiles, std::move(wavs));
}

void RecorderClient::pathlist(const QString& master, const QString& slave) {
    paths.remote.PathMaster = master;
    paths.remote.PathSlave = slave;
    paths.remote.deriveRecordPaths();
    paths.markRemoteFilled();
}

void RecorderClient::access(const link::AccessSection& section) {
    CurrentUser = section.user;
    LocalMode = link::LocalMode(OwnComputer, RemoteComputer, m_conn.peerIsThisMachine());
    section.applyTo(paths.remote);
    paths.markRemoteFilled();
    m_accessAccepted = true;
    m_awaitingLogin = false;
}

void RecorderClient::convertRemotePaths(link::PathSection section) {
    if (link::ConvertRemotePaths(paths.remote, section, RemoteComputer, LocalMode)) paths.remotePathsConverted();
    showActivePaths();
}

void RecorderClient::lost(const link::LostCall& call) {
    whenIdle([this, call] { m_lost.insertReported(call.date, call.time, call.number, call.line, call.lookUpName ? &m_book : nullptr); });
}

void RecorderClient::ldata(const link::LdataSection& section) {
    TelNums = section.telNums;
    section.applyActMsd(ActMsdTable);
    section.applyMode(ModeTable);
    ldataReceived = true;
}

void RecorderClient::requestShowTelNums() {
    QMetaObject::invokeMethod(this, [this] { m_view.showTelNums(); }, Qt::QueuedConnection);
}

void RecorderClient::state(const link::DeviceState& s) {
    CurrentTz = s.currentTz();
    DevStatus = s.devStatus();
    m_view.setStatusText(2, s.timeBandText());
    m_view.setStatusText(3, s.masterStatusText());
    m_view.deviceStateChanged();
}

void RecorderClient::newcall(const link::NewCallRow& row) {
    whenIdle([this, row] {
        calls::CallRow r;
        r[calls::ColDate] = row.date;
        r[calls::ColTime] = row.time;
        r[calls::ColNumber] = row.number;
        r[calls::ColOperator] = row.operatorExt;
        r[calls::ColDirection] = row.direction;
        r[calls::ColPort] = row.port;
        r[calls::ColFile] = row.filePath;
        const book::GridHit hit = m_book.FindInGrid(row.number);
        if (hit.col >= 0) {
            const book::NameAddress na = m_book.nameAddressAt(hit);
            r[calls::ColName] = na.name;
            r[calls::ColAddress] = na.address;
        }
        if (!m_calls.addNewCall(r, UserAccess)) return; // a line the user may not see
        if (hit.col < 0 && row.mayAddToPhoneBook) addNumberToBook(row.number);
    });
}

void RecorderClient::caller(const link::CallerSection& c) {
    CallerMsd = c.msd;
    if (!c.notify) return;
    const book::GridHit hit = m_book.FindInGrid(CallerMsd);
    const book::NameAddress na = hit.col >= 0 ? m_book.nameAddressAt(hit) : book::NameAddress{};
    CallerName = na.name;
    CallerAddr = na.address;
}

void RecorderClient::exit() { m_awaitingLogin = false; }

// ---------------------------------------------------------------- off-line road and list

void RecorderClient::LocalSearch() {
    std::optional<QStringList> reply;
    {
        LongStep step(*this);
        calls::LocalSearchHooks hooks;
        hooks.breathe = [this] {
            m_view.breathe();
            return !m_abort;
        };
        hooks.clearDisplay = [this] { m_view.clearDisplay(); };
        hooks.notice = [this](const QString& text) { report(AppError(AppError::Kind::FileOpen, text)); };
        try {
            reply = calls::LocalSearch(paths.active(), hooks);
        } catch (const AppError& e) {
            report(e);
            return;
        }
    }
    if (!reply) return; // no record file: the list stays as it is
    m_replies.push_front(std::move(*reply)); // sent, not queued behind server replies
    processQueuedReplies();
}

void RecorderClient::BuildCallList() {
    whenIdle([this] {
        LongStep step(*this);
        calls::HandOver lists = std::move(handOver);
        handOver.clear();
        const bool remoteServer = !OffLineMode && !LocalMode;
        const calls::BuildResult r = m_calls.buildCallList(std::move(lists), UserAccess, remoteServer, &m_abort);
        if (r.malformed > 0) m_view.showMessage(calls::CallList::malformedText(r.malformed));
        if (r.reloadsLostCalls()) reloadLostCalls();
        Q_EMIT listBuilt();
    });
}

void RecorderClient::addNumberToBook(const QString& number) {
    if (!m_book.insertNumberAtTop(number) && m_book.takeFullNotice())
        m_view.showMessage(QStringLiteral("A telefonkönyv megtelt (65536 sor): új számok nem kerülnek bele."));
}

void RecorderClient::reloadLostCalls() { m_lost.Button_LoadLostCallsClick(paths.active().LostCalls); }

void RecorderClient::showActivePaths() { m_view.showPathRows(ShowActivePaths(paths.active())); }

} // namespace drevan

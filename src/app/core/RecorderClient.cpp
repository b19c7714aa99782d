#include "app/core/RecorderClient.h"

#include "app/AppHelpers.h"
#include "calls/LocalSearch.h"
#include "credentials/StoredPassword.h"
#include "link/RemotePaths.h"
#include "platform/Codec.h"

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

// The call list as the phone book's "Vissza" step sees it: every row, filtered or not.
class CallListTarget : public book::NameAddressTarget {
  public:
    explicit CallListTarget(calls::CallList& list) : m_list(list) {}
    int rowCount() const override { return m_list.allRowCount(); }
    QString numberAt(int row) const override { return m_list.numberAt(row); }
    void setNameAddress(int row, const QString& name, const QString& address) override {
        m_list.setNameAddress(row, name, address);
    }

  private:
    calls::CallList& m_list;
};

RecorderClient::RecorderClient(ClientView& view, QObject* parent)
    : QObject(parent), m_view(view), m_processor(*this) {
    m_gate.setBreathe([this] { m_view.breathe(); });
    m_gate.setReporter([this](const AppError& e) { report(e); });
    m_gate.setAbortFlag(&m_abort);
    connect(&m_conn, &ServerConnection::connected, this, [this] { whenIdle([this] { onConnected(); }); });
    connect(&m_conn, &ServerConnection::connectFailed, this, &RecorderClient::onConnectFailed);
    connect(&m_conn, &ServerConnection::closed, this, &RecorderClient::onClosed);
    connect(&m_conn, &ServerConnection::repliesReady, this, [this] {
        m_view.setReloadEnabled(true);
        while (m_conn.framer().hasReply())
            enqueueReply(m_conn.framer().takeReply());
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
    services.gate = &m_gate;
    services.progressWindow = [this] { return m_view.createBuildProgress(); };
    services.remotePath = [this](const QString& p) { return link::RemotePath(RemoteComputer, p); };
    services.lookup = [this](const QString& number) { return m_book.entryFor(number); };
    services.addToBook = [this](const QString& number) { addNumberToBook(number); };
    m_calls.setServices(std::move(services));
}

RecorderClient::~RecorderClient() = default;

// ---------------------------------------------------------------- lifecycle

void RecorderClient::FormShow() {
    if (FInitialized) return;
    FInitialized = true;
    // A value that cannot be read is reported and keeps its default; the start-up goes
    // on. Each step marks what it has read, so that the close writes nothing it never
    // read, even if an unforeseen error ends the steps early.
    try {
        if (const Status codePage = codec::checkCodePage(); !codePage) report(codePage.toAppError());
        reportWrongType(paths.checkDrevanKey());
        SettingsFile file(SettingsFileName());
        if (const auto read = file.load(settings); !read)
            report(read.toAppError());
        else
            m_loaded.settings = true;
        m_conn.framer().setLimits(settings.maxReplyBytes, settings.maxReplyLines);
        m_view.setConnectionFields(settings.hostName, settings.port);
        CurrentUser = settings.currentUser;
        CurrentPwd = settings.currentPwd;
        UserAccess = settings.userAccess;
        AutoLogin = settings.autoLogin;
        paths.stored = settings.stored;
        paths.firstShowing();

        ExportLoad exportLoad;
        const QString userStore = RegistryFile::userFilePath();
        exports = loadExportSettings(paths.drevanIsOk, userStore, &exportLoad);
        m_exportsAtStart = exports;
        m_loaded.exports = exportLoad.complete();
        if (!exportLoad.storeReadable)
            report(AppError(AppError::Kind::Registry,
                            QStringLiteral("Cannot read the registry file \"%1\".").arg(userStore)));
        reportWrongType(exportLoad.wrongType);

        m_view.setLoginPrefill(CurrentPwd, AutoLogin);
        m_book.load(paths.active().TBookPath); // silent: a damaged book never stops the start
        m_loaded.book = true;
        showActivePaths();
    } catch (const AppError& e) {
        report(e);
        return;
    }
    if (!AutoLogin) return;
    if (CurrentPwd.isEmpty()) {
        m_view.showLoginDialog();
    } else if (!credentials::passwordSendable(CurrentPwd)) {
        // It would open a connection that never logs in.
        ShowNotice(link::Notice::PasswordMissing, 0);
        m_view.showLoginDialog();
    } else {
        postConnectServer();
    }
}

void RecorderClient::reportWrongType(const QStringList& names) {
    if (!names.isEmpty()) report(wrongTypeError(names));
}

QString RecorderClient::bookFolderForSave() const {
    // With a local installation the book lives where the next start will look for it.
    return paths.drevanIsOk ? paths.drevan.TBookPath : paths.active().TBookPath;
}

void RecorderClient::FormClose() {
    m_abort = true;
    if (!FInitialized) return; // nothing was read, so nothing is written back
    // Values that were not read whole at start are written only when the user has set
    // them since; otherwise the store keeps what it holds.
    if (m_loaded.exports || exports != m_exportsAtStart) {
        if (const Status saved = Save_RegData(exports, paths.drevanIsOk); !saved) report(saved.toAppError());
    }

    if (m_loaded.settings) {
        Settings s = settings;
        s.hostName = m_view.hostNameText();
        s.port = m_view.portText();
        s.currentUser = CurrentUser;
        s.currentPwd = CurrentPwd;
        s.userAccess = UserAccess;
        s.autoLogin = AutoLogin;
        if (const auto saved = SettingsFile(SettingsFileName()).save(s, paths.forSettingsFile()); !saved)
            report(saved.toAppError());
    }
    if (m_loaded.book && !m_view.writeFailed()) {
        if (const Status saved = m_book.save(bookFolderForSave()); !saved) report(saved.toAppError());
    }
}

// ---------------------------------------------------------------- posting

void RecorderClient::postConnectServer() {
    m_connectPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { whenIdle([this] { ConnectServer(); }); }, Qt::QueuedConnection);
}
void RecorderClient::postApplyAccess(quint32 mask) {
    QMetaObject::invokeMethod(
        this, [this, mask] { ApplyAccess(mask); }, Qt::QueuedConnection);
}
void RecorderClient::postSendCommand(int code) {
    QMetaObject::invokeMethod(
        this, [this, code] { SendCommand(code); }, Qt::QueuedConnection);
}
void RecorderClient::postBuildCallList() {
    QMetaObject::invokeMethod(this, &RecorderClient::BuildCallList, Qt::QueuedConnection);
}
void RecorderClient::postNotice(link::Notice code, qint64 param) {
    QMetaObject::invokeMethod(
        this, [this, code, param] { ShowNotice(code, param); }, Qt::QueuedConnection);
}

bool RecorderClient::deferred(std::function<void()> again) {
    if (!m_gate.mustWait()) return false;
    m_gate.run(std::move(again));
    return true;
}

// ---------------------------------------------------------------- connection

void RecorderClient::ConnectServer() {
    m_connectPosted = false;
    // Checked before connecting: a connection whose password cannot be sent would stay
    // open without a login, with both login buttons disabled.
    if (!credentials::passwordSendable(CurrentPwd)) {
        ShowNotice(link::Notice::PasswordMissing, 0);
        return;
    }
    m_view.showNotice(
        {kNetworkTitle, QStringLiteral("Kapcsolódás a kiszolgálóhoz.."), QString(), QString(), 0});
    m_conn.open(m_view.hostNameText(), m_view.portText());
}

bool RecorderClient::connectionBusy() const {
    return m_connectPosted || !m_conn.isIdle() || UserConnected || m_awaitingLogin;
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

void RecorderClient::onConnectFailed(int code) {
    postNotice(link::Notice::ConnectionFailed, code);
}

void RecorderClient::onClosed() {
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    // Complete replies of this connection still run first, in order; the reply being
    // received is gone with the connection.
    while (m_conn.framer().hasReply())
        enqueueReply(m_conn.framer().takeReply());
    whenIdle([this] { connectionClosed(); });
}

void RecorderClient::connectionClosed() {
    for (int r = 0; r < 4; ++r)
        m_view.setAccountCell(r, QString());
    m_view.setLoginButtonsEnabled(true);
    m_view.setReloadEnabled(true);
    m_view.showAccess(0, false, false);
    m_view.activateCallListPanel();
    paths.connectionClosed();
    UserConnected = false;
    DevStatus = false;
    OffLineMode = true;
    m_accessAccepted = false;
    m_awaitingLogin = false;
    m_view.setWindowTitle(kTitle);
    m_calls.clearList();
    m_view.setStatusText(1, QStringLiteral("Felhasználó:"));
    m_view.setStatusText(2, QStringLiteral("Idözóna: - -"));
    m_view.setStatusText(3, QStringLiteral("Master: Disconnect"));
    m_view.closeNotice(); // the rejected-login notice is kept by the view
    showActivePaths();
}

void RecorderClient::DisconnectButtonClick() {
    m_conn.close();
}

void RecorderClient::ErrorDialogDialogClose() {
    if (deferred([this] { ErrorDialogDialogClose(); })) return;
    // A login started during the countdown owns the connection now: the server's answer
    // decides its mask, and the list is asked for only after that answer.
    if (connectionBusy()) return;
    m_view.showAccess(UserAccess, BitOf(UserAccess, 11), false);
    reportWrongType(paths.checkDrevanKey());
    const quint32 mask = UserAccess;
    QMetaObject::invokeMethod(
        this, [this, mask] { ApplyAccess(mask, true); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- login and access

void RecorderClient::login(const QString& password, bool autoLogin) {
    if (connectionBusy()) return; // a connection is opening or waits for its answer
    // Empty, or not sendable as typed (CR, LF, NUL, outside the code page): no
    // connection is opened, and the password is not kept.
    if (!credentials::passwordSendable(password)) {
        postNotice(link::Notice::PasswordMissing, 0);
        return;
    }
    m_view.setWindowTitle(kTitle);
    CurrentPwd = password;
    AutoLogin = autoLogin;
    postConnectServer();
}

void RecorderClient::ApplyAccess(quint32 mask, bool storedMaskOffLine) {
    whenIdle([this, mask, storedMaskOffLine] {
        if (storedMaskOffLine && connectionBusy()) return; // a login has started meanwhile
        m_view.setStatusText(1, QStringLiteral("Felhasználó: %1").arg(CurrentUser));
        m_view.setAccountCell(2, CurrentUser);
        m_view.setAccountCell(3, LocalMode ? QStringLiteral("Helyi") : QStringLiteral("Hálózati"));
        OffLineMode = !UserConnected;
        m_view.showAccess(mask, BitOf(mask, 11), !OffLineMode);
        m_calls.restrictToAccess(mask); // what the new mask does not grant leaves at once
        m_calls.resetLineFilter();
        m_view.setWindowTitle(kTitle +
                              (OffLineMode ? QStringLiteral(" - OffLine") : QStringLiteral(" - OnLine")));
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
    if (deferred([this] { Button_ReloadClick(); })) return;
    if (UserConnected && !OffLineMode && !m_awaitingLogin) {
        m_view.setReloadEnabled(false);
        postSendCommand(int(link::CommandCode::GetList));
        QTimer::singleShot(reloadRearmMs, this, [this] { m_view.setReloadEnabled(true); });
    } else if (connectionBusy()) {
        // Opening, or the login not answered yet: the answer decides what comes next.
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
    if (r == link::SendResult::Sent) Q_EMIT commandSent(code);
}

void RecorderClient::ShowNotice(link::Notice code, qint64 param) {
    switch (code) {
    case link::Notice::ConnectionFailed:
        m_view.showConnectionError();
        break;
    case link::Notice::LoginRejected:
        m_conn.close();
        m_view.showNotice(
            {kNetworkTitle, QStringLiteral("Elutasított bejelentkezés!"), CurrentUser, QString(), 0});
        break;
    case link::Notice::PasswordMissing:
        report(AppError(AppError::Kind::General, QStringLiteral("Adjon meg felhasználói jelszót!")));
        break;
    case link::Notice::Connecting:
        m_view.showNotice(
            {kNetworkTitle, QStringLiteral("Kapcsolódás a kiszolgálóhoz.."), QString(), QString(), 0});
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
    enqueueReply(link::LineFramer::resplit(reply));
}

void RecorderClient::enqueueReply(QStringList reply) {
    whenIdle([this, reply = std::move(reply)]() mutable { processReply(std::move(reply)); });
}

void RecorderClient::processReply(QStringList reply) {
    // Every reply arrives split at every line break: the framer splits at the end of a
    // frame, the local search never makes a line holding one, handOverReply splits.
    StepGate::Step step(&m_gate, StepKind::ReplyProcessing);
    m_processor.process(std::move(reply));
}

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
    if (link::ConvertRemotePaths(paths.remote, section, RemoteComputer, LocalMode))
        paths.remotePathsConverted();
    showActivePaths();
}

void RecorderClient::lost(const link::LostCall& call) {
    whenIdle([this, call] {
        m_lost.insertReported(call.date, call.time, call.number, call.line,
                              call.lookUpName ? &m_book : nullptr);
    });
}

void RecorderClient::ldata(const link::LdataSection& section) {
    TelNums = section.telNums;
    section.applyActMsd(ActMsdTable);
    section.applyMode(ModeTable);
    ldataReceived = true;
}

void RecorderClient::requestShowTelNums() {
    QMetaObject::invokeMethod(
        this, [this] { m_view.showTelNums(); }, Qt::QueuedConnection);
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
        const std::optional<book::NameAddress> entry = m_book.entryFor(row.number);
        if (entry) {
            r[calls::ColName] = entry->name;
            r[calls::ColAddress] = entry->address;
        }
        if (!m_calls.addNewCall(r, UserAccess)) return; // a line the user may not see
        if (!entry && row.mayAddToPhoneBook) addNumberToBook(row.number);
    });
}

void RecorderClient::caller(const link::CallerSection& c) {
    CallerMsd = c.msd;
    if (!c.notify) return;
    const book::NameAddress na = m_book.entryFor(CallerMsd).value_or(book::NameAddress{});
    CallerName = na.name;
    CallerAddr = na.address;
}

void RecorderClient::exit() {
    m_awaitingLogin = false;
}

// ---------------------------------------------------------------- off-line road and list

void RecorderClient::LocalSearch() {
    std::optional<QStringList> reply;
    {
        StepGate::Step step(&m_gate, StepKind::LocalSearch);
        calls::LocalSearchHooks hooks;
        hooks.breathe = [this] { return m_gate.pause(); };
        hooks.clearDisplay = [this] { m_view.clearDisplay(); };
        hooks.notice = [this](const QString& text) { report(AppError(AppError::Kind::FileOpen, text)); };
        Result<std::optional<QStringList>> found = calls::LocalSearch(paths.active(), hooks);
        if (!found) {
            report(found.toAppError());
            return;
        }
        reply = std::move(found.value());
    }
    if (!reply) return; // no record file: the list stays as it is
    try {
        processReply(std::move(*reply)); // sent, not queued behind server replies
    } catch (const AppError& e) {
        report(e);
    }
}

void RecorderClient::BuildCallList() {
    whenIdle([this] {
        calls::HandOver lists = std::move(handOver);
        handOver.clear();
        const bool remoteServer = !OffLineMode && !LocalMode;
        const calls::BuildResult r =
            m_calls.buildCallList(std::move(lists), UserAccess, remoteServer, &m_abort);
        if (r.malformed > 0) m_view.showMessage(calls::CallList::malformedText(r.malformed));
        if (r.reloadsLostCalls()) reloadLostCalls();
        Q_EMIT listBuilt();
    });
}

void RecorderClient::bookBackToCallList() {
    // The book as it is now decides: showing its page again before the update has run
    // clears TBookChanged, but the changes made until now must still reach the list.
    if (!m_book.TBookChanged()) return;
    whenIdle([this] {
        StepGate::Step step(&m_gate, StepKind::BookPropagation);
        CallListTarget target(m_calls);
        m_book.applyToCallList(target, [this] { return m_gate.pause(); });
        m_calls.namesChanged();
    });
}

void RecorderClient::addNumberToBook(const QString& number) {
    if (!m_book.insertNumberAtTop(number) && m_book.takeFullNotice())
        m_view.showMessage(
            QStringLiteral("A telefonkönyv megtelt (65536 sor): új számok nem kerülnek bele."));
}

void RecorderClient::reloadLostCalls() {
    m_lost.Button_LoadLostCallsClick(paths.active().LostCalls);
}

void RecorderClient::showActivePaths() {
    m_view.showPathRows(ShowActivePaths(paths.active()));
}

} // namespace drevan

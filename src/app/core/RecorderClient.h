#pragma once
// The client's state and the handlers of its own messages: start-up and close, the
// connection, login and access, reply processing, the off-line local search, the list
// build, notices. Posted messages are queued calls on this object, sent messages are
// direct calls, so the work runs in the documented order. The window only shows what
// this object tells its ClientView. The handlers of the window's messages and events keep
// the window's names (FormShow, ConnectServer, Button_ReloadClick...); everything else is
// lowerCamelCase.
#include "app/core/ClientView.h"
#include "app/core/ServerConnection.h"
#include "book/LostCalls.h"
#include "book/PhoneBook.h"
#include "calls/CallList.h"
#include "config/PathSets.h"
#include "config/RegistrySettings.h"
#include "config/Settings.h"
#include "link/ReplyProcessor.h"
#include "link/ReplySink.h"
#include "platform/LongSteps.h"

#include <QObject>
#include <deque>
#include <functional>

namespace drevan {

class RecorderClient : public QObject, public link::ReplySink {
    Q_OBJECT
  public:
    explicit RecorderClient(ClientView& view, QObject* parent = nullptr);
    ~RecorderClient() override;

    // --- lifecycle ---
    void FormShow();  // acts only the first time
    void FormClose(); // the close steps, each in its own guard
    void FormCloseQuery() { m_abort = true; }

    // --- user actions ---
    // The login dialog's "Bejelentkezés": an empty password asks for one.
    void login(const QString& password, bool autoLogin);
    void setAutoLogin(bool on) { AutoLogin = on; }
    void Button_ReloadClick();
    void DisconnectButtonClick();
    void ErrorDialogDialogClose(); // the connection-error dialog has closed

    // --- posted messages (queued) ---
    void postConnectServer();
    void postApplyAccess(quint32 mask);
    void postSendCommand(int code);
    void postBuildCallList();
    void postNotice(link::Notice code, qint64 param);

    // --- handlers ---
    void ConnectServer();
    // `storedMaskOffLine`: the stored mask for off-line work after a failed connection;
    // it is dropped when a connection has been asked for since.
    void ApplyAccess(quint32 mask, bool storedMaskOffLine = false);
    void SendCommand(int code);
    void BuildCallList();
    void ShowNotice(link::Notice code, qint64 param);
    void LocalSearch();
    // Hands a complete reply over; replies are processed one at a time, in order.
    void handOverReply(QStringList reply);
    // "Vissza" on the phone-book page: brings the call list's names and addresses up to
    // date when the book changed since its page was shown.
    void bookBackToCallList();

    // --- state (the window's fields) ---
    Settings settings; // host, port, user, password, access, auto login, stored paths
    PathSets paths;    // Paths_Drevan, Paths_Remote, Paths_Stored, Paths_Active
    ExportSettings exports;
    quint32 UserAccess = 0;
    QString CurrentUser;
    QString CurrentPwd;
    bool AutoLogin = false;
    bool UserConnected = false;
    bool OffLineMode = true;
    bool LocalMode = true;
    bool DevStatus = false;
    int CurrentTz = 0;
    QString OwnComputer = QStringLiteral("LOCALHOST");
    QString RemoteComputer;
    QStringList TelNums;
    link::ActMsdTable ActMsdTable{};
    link::ModeTable ModeTable{};
    bool ldataReceived = false;
    QString CallerMsd, CallerName, CallerAddr;
    calls::HandOver handOver; // LstLineSTART, LstLineEND, LstAudioFiles
    bool FInitialized = false;
    // What the first showing has read. The close writes back only these: writing what
    // was never read would replace the user's file with defaults.
    struct Loaded {
        bool settings = false; // the settings file (a missing file counts as read)
        bool exports = false;  // the four export values, every one of them
        bool book = false;     // the phone book's load step has run
    };

    // Selected device line/mode and active forwarding number (the device page writes these).
    int selectedLine = -1;
    int selectedMode = -1;
    int activeTelNum = 0;

    // A list request the server never answers must not keep the refresh button disabled
    // for longer than this (milliseconds).
    int reloadRearmMs = 30000;

    calls::CallList& callList() { return m_calls; }
    book::PhoneBook& phoneBook() { return m_book; }
    book::LostCalls& lostCalls() { return m_lost; }
    ServerConnection& connection() { return m_conn; }
    bool isLongStepRunning() const { return m_gate.isBusy(); }
    // The one queue of work that waits for long steps (the window's handlers use it too).
    StepGate& gate() { return m_gate; }
    // Where the phone book is saved at close.
    QString bookFolderForSave() const;

    // --- ReplySink ---
    quint32 userAccess() const override { return UserAccess; }
    QString currentUser() const override { return CurrentUser; }
    FPathList remotePaths() const override { return paths.remote; }
    qint64 receivedBytes() const override {
        return const_cast<ServerConnection&>(m_conn).framer().receivedBytes();
    }
    bool accessAccepted() const override { return m_accessAccepted; }
    void addToDisplay(const QStringList& reply) override;
    void showReceivedBytes(const QString& text) override { m_view.showReceivedBytes(text); }
    void datfiles(QStringList starts, QStringList ends, QStringList wavs) override;
    void pathlist(const QString& master, const QString& slave) override;
    void access(const link::AccessSection& section) override;
    void lost(const link::LostCall& call) override;
    void ldata(const link::LdataSection& section) override;
    void state(const link::DeviceState& state) override;
    void newcall(const link::NewCallRow& row) override;
    void caller(const link::CallerSection& caller) override;
    void exit() override;
    void setServiceDisplayVisible(bool visible) override { m_view.setDisplayVisible(visible); }
    void convertRemotePaths(link::PathSection section) override;
    void requestBuildList() override { postBuildCallList(); }
    void requestApplyAccess(quint32 mask) override { postApplyAccess(mask); }
    void requestNotice(link::Notice code, qint64 param) override { postNotice(code, param); }
    void requestShowTelNums() override;

  Q_SIGNALS:
    void listBuilt();
    // A command has been written to the server (`code`: link::CommandCode).
    void commandSent(int code);

  private:
    void onConnected();
    void onConnectFailed(int code);
    void onClosed();
    void connectionClosed(); // the closed steps, after the replies that came before
    void onRemoteNameKnown(const QString& name);
    void enqueueReply(QStringList reply);
    void processReply(QStringList reply);
    void showActivePaths();
    void report(const AppError& e) { m_view.showError(e); }
    // Runs `work` now, or after the long step that is running and the work before it.
    void whenIdle(std::function<void()> work) { m_gate.run(std::move(work)); }
    // True when the caller must stop because `again` now waits for a long step.
    bool deferred(std::function<void()> again);
    link::CommandState commandState() const;
    // A connection has been asked for, is opening, is open or waits for the login answer.
    bool connectionBusy() const;
    void reportWrongType(const QStringList& names);
    void reloadLostCalls();
    void addNumberToBook(const QString& number);

    ClientView& m_view;
    StepGate m_gate; // before the connection: its closing reaches the gate
    ServerConnection m_conn;
    link::ReplyProcessor m_processor;
    calls::CallList m_calls;
    book::PhoneBook m_book;
    book::LostCalls m_lost;
    bool m_abort = false;
    bool m_accessAccepted = false;
    bool m_awaitingLogin = false;
    bool m_connectPosted = false; // message 1031 waits in the queue
    Loaded m_loaded;
    ExportSettings m_exportsAtStart;
    int m_lookupId = -1;
};

} // namespace drevan

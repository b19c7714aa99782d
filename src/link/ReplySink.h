#pragma once
// What a reply asks of the window that received it. The reply processor reads and
// checks every section and then calls the sink once per section with the parsed
// values; the sink owns the window's state (lists, tables, path sets, phone book).
// The request* calls stand for window messages that are posted: the sink queues them
// (a queued call keeps their order) and runs them after the processing has returned.
#include "config/PathList.h"
#include "link/RemotePaths.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace drevan::link {

// ActMsdTable[line][band]: index of the active forwarding number of line+1 in band+1.
using ActMsdTable = std::array<std::array<int, 5>, 4>;
// ModeTable[band][line]: mode of line+1 in time band+1.
using ModeTable = std::array<std::array<int, 4>, 5>;

// Codes of the notice message.
enum class Notice : int {
    ConnectionFailed = 7,
    LoginRejected = 8,
    PasswordMissing = 10,
    Connecting = 100,
    IncomingCall = 101,
};

// The name of the built-in service user, who alone sees the raw replies.
inline const QString& serviceUserName() {
    static const QString s = QStringLiteral("Kavel");
    return s;
}

struct AccessSection {
    quint32 mask = 0; // low 32 bits of the value sent
    QString user;
    QString progPath;
    QString systemDir;
    QString pathMaster;
    QString pathSlave;
    QString lostCalls;

    // Stores the server's folders: the phone book lives in the system folder, and the
    // recordings folders follow the data folders.
    void applyTo(FPathList& remote) const;
};

// One lost call as a new first row of the lost-calls list.
struct LostCall {
    QString date;
    QString time;
    QString number;
    QString line;
    bool lookUpName = false; // the number is a real number, so name and address are looked up
};

struct LdataSection {
    QStringList telNums; // replaces the forwarding numbers
    // Values read from each of the four lines of the "Actmsd" and "mode" blocks; a line
    // may hold fewer than five readable values, and the entries not read keep their
    // contents. Empty when the block stands on the first line of the reply.
    std::array<QList<int>, 4> actMsdRows;
    std::array<QList<int>, 4> modeRows;

    void applyActMsd(ActMsdTable& table) const;
    // The mode block is written per line and stored per time band.
    void applyMode(ModeTable& table) const;
};

struct DeviceState {
    int timeBand = 0; // 1-based; 0 when the device reports none
    int second = 0;   // shown beside the band
    int masterStatus = 0;
    int unused = 0;

    int currentTz() const { return timeBand - 1; }
    bool devStatus() const { return masterStatus != 0; }
    QString timeBandText() const;     // "Idözóna: %d %d"
    QString masterStatusText() const; // "Master: Connected" / "Master: Disconnect"
};

// A call that the recorder has just logged, as a new first row of the call list.
struct NewCallRow {
    QString date; // "yyyy. MM. dd."
    QString time;
    QString number;
    QString operatorExt; // "Kezelö"
    QString direction;   // "Bejövö" or "Kimenö"
    QString port;
    QString filePath;               // the recording, empty when no safe path can be made
    bool mayAddToPhoneBook = false; // a real number: add it to the book when it is not there
};

struct CallerSection {
    QString msd;
    int line = 0;
    bool notify = false; // the mask grants the notice for this line: look the caller up
};

// Appends `from` to `to`; an empty `to` takes the whole list as it is.
inline void appendTaken(QStringList& to, QStringList&& from) {
    if (to.isEmpty())
        to = std::move(from);
    else
        to.append(std::move(from));
}

class ReplySink {
  public:
    virtual ~ReplySink() = default;

    // State the processor reads.
    virtual quint32 userAccess() const = 0;
    virtual QString currentUser() const = 0;
    virtual FPathList remotePaths() const = 0;
    virtual qint64 receivedBytes() const = 0;
    // An access section has been accepted on the open connection; until then a
    // pathlist section only stores its folders.
    virtual bool accessAccepted() const = 0;

    // The raw reply, shown joined with CR LF in red (RGB 255, 0, 0).
    virtual void addToDisplay(const QStringList& reply) = 0;
    // The received-bytes text for panel 0 of the connection page's status bar.
    virtual void showReceivedBytes(const QString& text) = 0;

    // Sections, each with values that have been checked; what the window does with them:
    // datfiles: append to LstLineSTART, LstLineEND and LstAudioFiles (requestBuildList follows).
    // The lists are the sink's to keep (see appendTaken).
    virtual void datfiles(QStringList starts, QStringList ends, QStringList wavs) = 0;
    // pathlist: PathMaster and PathSlave of Paths_Remote, then deriveRecordPaths().
    virtual void pathlist(const QString& master, const QString& slave) = 0;
    // access: CurrentUser, LocalMode (see LocalMode()), the folders (AccessSection::applyTo).
    virtual void access(const AccessSection& section) = 0;
    // lost: a new first row of the lost calls; with lookUpName, name and address from
    // the phone book (cells one and two to the right of the hit).
    virtual void lost(const LostCall& call) = 0;
    // ldata: TelNums, applyActMsd and applyMode on the device tables; from now on the
    // device data is known on this connection (newmode may be sent).
    virtual void ldata(const LdataSection& section) = 0;
    // state: CurrentTz, DevStatus, the time-band and master-status panels.
    virtual void state(const DeviceState& state) = 0;
    // newcall: a new first row of the call list; the number is looked up in the phone
    // book whatever it is, and without a hit a book row is added when mayAddToPhoneBook;
    // then the current cell is selected again.
    virtual void newcall(const NewCallRow& row) = 0;
    // caller: CallerMsd; with notify, CallerName and CallerAddr from the phone book
    // (both empty without a hit). requestNotice(IncomingCall, line) follows when notify.
    virtual void caller(const CallerSection& caller) = 0;
    // exit: the login was rejected; requestNotice(LoginRejected, 0) follows.
    virtual void exit() = 0;

    // Common tail of access and pathlist, run at once: the raw-reply display is shown
    // to the service user only; then ConvertRemotePaths() on Paths_Remote, and when it
    // converted anything Paths_Active becomes Paths_Remote; the active paths are shown.
    virtual void setServiceDisplayVisible(bool visible) = 0;
    virtual void convertRemotePaths(PathSection section) = 0;

    // Posted work.
    virtual void requestBuildList() = 0;
    virtual void requestApplyAccess(quint32 mask) = 0;
    virtual void requestNotice(Notice code, qint64 param) = 0;
    virtual void requestShowTelNums() = 0;
};

} // namespace drevan::link

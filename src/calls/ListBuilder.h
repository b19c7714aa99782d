#pragma once
// `BuildCallList` without the window: turns the hand-over lists of a datfiles reply into
// the rows of a call list. Every record becomes one row (unless the user may not see its
// line); its recording is found by name, letter case ignored, through a hash index of
// the recordings; names and addresses come from the phone book. The window shows the
// progress and the counts and applies the filters afterwards (CallList does that).
#include "calls/CallStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace drevan::calls {

// `LstLineSTART`, `LstLineEND`, `LstAudioFiles`.
struct HandOver {
    QStringList starts;
    QStringList ends;
    QStringList audioFiles;

    bool isEmpty() const { return starts.isEmpty() && ends.isEmpty() && audioFiles.isEmpty(); }
    void clear() {
        starts.clear();
        ends.clear();
        audioFiles.clear();
    }
};

// What the phone book knows of a number: the name and the address shown beside it.
struct BookEntry {
    QString name;
    QString address;
    bool operator==(const BookEntry&) const = default;
};

// The progress window of a build ("Kérem várjon...", "Adatbetöltés"). The texts are
// fixed here; the window only shows them.
class BuildProgress {
  public:
    virtual ~BuildProgress() = default;
    virtual void setLine(int line, const QString& text) = 0; // line 0..3: "Label1".."Label4"
    virtual void setRange(int maximum) = 0;
    virtual void setValue(int value) = 0;

    static QString caption() { return QStringLiteral("Kérem várjon..."); }
    static QString message() { return QStringLiteral("Adatbetöltés"); }
    static QString totalText(int n) { return QStringLiteral("Összes: %1").arg(n); }
    static QString filesText(int n) { return QStringLiteral("Fájlok: %1").arg(n); }
    static QString listedText(int n) { return QStringLiteral("Listázva: %1").arg(n); }
    static QString filteringText() { return QStringLiteral("Szűrés, rendezés..."); }
};

struct BuildEnv {
    quint32 access = 0xFFFFFFFFu; // `UserAccess`
    // The list came from a server on another computer (`OffLineMode` and `LocalMode`
    // both false): recordings are shown in their network form.
    bool remoteServer = false;
    std::function<QString(const QString&)> remotePath; // `RemotePath`
    // `FindInGrid` on the phone book: the name and address beside the number, if found.
    std::function<std::optional<BookEntry>(const QString& number)> lookup;
    // Adds an unknown number as a new first row of the phone book.
    std::function<void(const QString& number)> addToBook;
    // Lets pending window messages run; called at most about every 50 ms.
    std::function<void()> breathe;
    BuildProgress* progress = nullptr;
    const bool* abort = nullptr; // set while the window closes; checked after each breathe
};

struct BuildResult {
    enum Outcome {
        NotAllowed, // bit 12 clear: the list is to be emptied
        NoRecords,  // nothing to list: the previous list stays
        Built,
        Aborted
    };
    Outcome outcome = NoRecords;
    int rows = 0;      // rows listed
    int missing = 0;   // listed rows without a recording ("Törölt felvételek")
    int malformed = 0; // listed records that could not be read whole
    int hidden = 0;    // records on lines the user may not see

    // The lost-calls list is reloaded after every build that the user had the right to
    // see, also when the reply held no records; not after a refusal or an abort.
    bool reloadsLostCalls() const { return outcome == Built || outcome == NoRecords; }
};

// `Button_ReloadClick`: what the refresh button does in each state of the connection.
enum class ReloadAction {
    SendGetList, // on-line: disable the button and post "getlist"
    ShowLogin,   // off-line: the login dialog; a successful login brings a fresh list
    GoOffline    // neither: the switch to off-line work, which runs the local search
};
inline ReloadAction reloadAction(bool userConnected, bool offLineMode) {
    if (userConnected && !offLineMode) return ReloadAction::SendGetList;
    if (offLineMode) return ReloadAction::ShowLogin;
    return ReloadAction::GoOffline;
}

// Builds the rows into `out` (replacing its contents) when the outcome is Built; `out`
// is left untouched otherwise. The lists are consumed either way.
BuildResult buildCalls(HandOver lists, const BuildEnv& env, CallStore& out);

} // namespace drevan::calls

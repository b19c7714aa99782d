#pragma once
// The three path sets side by side and the one in use. `active()` always names one of
// them: the stored set from the start, so nothing ever has to check for "none".
#include "config/PathList.h"
#include "platform/Registry.h"

#include <QStringList>

namespace drevan {

class PathSets {
  public:
    enum class Which { Drevan, Remote, Stored };

    FPathList drevan; // local recorder installation (registry)
    FPathList remote; // sent by the server
    FPathList stored; // from the settings file
    bool drevanIsOk = false;

    FPathList& active() { return setOf(m_active); }
    const FPathList& active() const { return const_cast<PathSets*>(this)->setOf(m_active); }
    Which activeSet() const { return m_active; }

    // Detection of the local installation (also re-run after a failed connection).
    // Returns the names of values of the wrong type, which read as empty.
    QStringList checkDrevanKey(const RegistryFile& machine);
    QStringList checkDrevanKey();

    // The events that choose the active set.
    void firstShowing() { m_active = drevanIsOk ? Which::Drevan : Which::Stored; }
    void connectionOpened() { m_active = Which::Remote; }
    void connectionClosed() { m_active = Which::Stored; }
    void remotePathsConverted() { m_active = Which::Remote; }
    void accessApplied(bool userConnected) {
        m_active = userConnected ? Which::Remote : drevanIsOk ? Which::Drevan : Which::Stored;
    }

    // Called whenever an access or pathlist section has written into `remote`.
    void markRemoteFilled() { m_remoteFilled = true; }
    bool remoteFilledThisRun() const { return m_remoteFilled; }

    // What goes to the settings file's "Path" section at close: the active set, but only
    // once the server has sent folders this run. Before that the stored folders are
    // written back, so that a run that never reached the server does not replace them
    // with the installation's folders or with an empty set.
    const FPathList& forSettingsFile() const { return m_remoteFilled ? active() : stored; }

  private:
    FPathList& setOf(Which w) { return w == Which::Drevan ? drevan : w == Which::Remote ? remote : stored; }
    Which m_active = Which::Stored;
    bool m_remoteFilled = false;
};

// Column 1 of the path table, rows 0 to 11: program, system, master, slave, phone-book
// and lost-calls folders, the two recordings folders, "FPathList", three empty rows.
QStringList ShowActivePaths(const FPathList& active);

} // namespace drevan

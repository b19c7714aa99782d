#pragma once
// The system ends the client (logout, shutdown, a terminal closed, Ctrl+C, the desktop
// session's end): the window closes the way the close button closes it, so that the
// close steps run, and the program exits with code 0. Signals reach the message loop
// through a pipe, since a signal handler may only write a byte; the session manager's
// request arrives as the application's commitDataRequest.
class QGuiApplication;
class QWidget;

namespace drevan {

// Catches SIGTERM, SIGINT and SIGHUP. Call it before the application object exists: a
// request that comes before the window waits in the pipe. False when it could not.
bool catchTerminationSignals();

// From now on a caught signal, or the end of the desktop session, ends the program
// through `window`.
void endThroughWindow(QGuiApplication& app, QWidget& window);

// Closes `window` as the user would and exits the message loop with code 0. Dialogs
// waiting for an answer are answered "cancel" first, since their own loops would hold
// the close; while the window refuses to close (a long step is unwinding) the close is
// tried again.
void closeForTermination(QWidget& window);

} // namespace drevan

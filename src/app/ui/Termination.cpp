/*
 * Turns termination signals and the end of the desktop session into an ordinary window close. The
 * signal handler only writes one byte into a non-blocking pipe made by catchTerminationSignals.
 * endThroughWindow watches the pipe's read end with a socket notifier inside the message loop. The
 * notifier and commitDataRequest both lead to closeForTermination, which cancels visible dialogs,
 * closes the window and exits the loop, trying again every 50 ms while the window refuses.
 */
#include "app/ui/Termination.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace drevan {
namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    // write can change errno, so it is saved and put back for the code the signal interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool catchTerminationSignals() {
    // Non-blocking, so a write into a full pipe fails at once instead of stalling inside the
    // handler; the bytes already there still wake the reader.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        if (::sigaction(sig, &sa, nullptr) != 0) return false;
    return true;
}

void closeForTermination(QWidget& window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    if (window.close() || !window.isVisible()) {
        QCoreApplication::exit(0);
        return;
    }
    // The window is the timer's context, so a pending retry is dropped if the window is destroyed
    // first.
    QTimer::singleShot(50, &window, [&window] { closeForTermination(window); });
}

void endThroughWindow(QGuiApplication& app, QWidget& window) {
    if (g_signalPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
            char bytes[16];
            // Reads until the non-blocking pipe is empty, so several quick signals lead to one
            // close.
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            notifier->setEnabled(false); // one close is enough
            closeForTermination(window);
        });
    }
    // The session ends: the close steps run now, while the session manager still waits.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { closeForTermination(window); });
}

} // namespace drevan

#include "app/ui/ErrorHandler.h"
#include "app/ui/MainWindow.h"
#include "platform/AppData.h"
#include "platform/SingleInstance.h"

#include <QDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace drevan;

namespace {

// Termination requests reach the message loop through a pipe: a signal handler may only
// write a byte; the close steps run from the loop, as for a click on the close button.
int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

bool installTerminationSignals() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        if (::sigaction(sig, &sa, nullptr) != 0) return false;
    return true;
}

// Closes the window the way the user would, so that the close steps run (after a long
// step has unwound, when one runs), then ends the program with code 0. Dialogs waiting
// for an answer are answered "cancel" first: their own loops would hold the close.
void closeForTermination(MainWindow& window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    if (window.close() || !window.isVisible()) {
        QCoreApplication::exit(0);
        return;
    }
    // The close waits for a long step; it is tried again until the window has gone.
    QTimer::singleShot(50, &window, [&window] { closeForTermination(window); });
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else: a termination during start-up must not end the program
    // without its close steps either. Signals that come before the window exists wait
    // in the pipe.
    const bool signalsCaught = installTerminationSignals();
    DrevanApplication app(argc, argv);
    setProgramFilePath(startedProgramPath(QString::fromLocal8Bit(argv[0])));
    // Qt's own captions (the file dialogs' labels, Yes and No, the edit fields' menus) in
    // Hungarian like the program's own texts; English where the translation is missing.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    // One instance per program file name: a copy under another name runs on its own.
    SingleInstance instance(QFileInfo(programFilePath()).fileName());
    if (!instance.acquire()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Futtatás hiba"),
                        QStringLiteral("A kezelö program már el van indítva!"), QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        return 0;
    }

    // The application title. Not set as the display name: on X11 Qt appends that to
    // every window title, which would change the titles the windows give.
    QApplication::setApplicationName(QStringLiteral("Drevan TCP Híváslista kezelő"));
    // Ties the window to its desktop entry (Wayland app id, the X11 window's desktop
    // file hint), so that the desktop shows the entry's icon and name for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("hu.zemko.DrevanLister"));
    MainWindow window;

    std::unique_ptr<QSocketNotifier> notifier;
    if (signalsCaught) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&window, &notifier] {
            char bytes[16];
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            notifier->setEnabled(false); // one close is enough
            closeForTermination(window);
        });
    }
    // The desktop session ends: the close steps run now, while the session still waits.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { closeForTermination(window); });

    window.show();
    return app.exec();
}

#include "app/ui/ErrorHandler.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Termination.h"
#include "platform/AppData.h"
#include "platform/HugePages.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

using namespace drevan;

int main(int argc, char** argv) {
    // A list of a million calls fills half a gigabyte: in huge pages where the kernel
    // gives them on request. This may start the program anew, so it comes first.
    platform::restartWithHugePages(argv);
    // Before anything else: a termination during start-up must not end the program
    // without its close steps either. Signals that come before the window exists wait
    // in the pipe.
    catchTerminationSignals();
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

    endThroughWindow(app, window);

    window.show();
    return app.exec();
}

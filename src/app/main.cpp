#include "app/ui/ErrorHandler.h"
#include "app/ui/MainWindow.h"
#include "platform/AppData.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QMessageBox>

using namespace drevan;

int main(int argc, char** argv) {
    DrevanApplication app(argc, argv);
    setProgramFilePath(startedProgramPath(QString::fromLocal8Bit(argv[0])));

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
    MainWindow window;
    window.show();
    return app.exec();
}

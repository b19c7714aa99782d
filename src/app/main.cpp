#include "app/ui/ErrorHandler.h"
#include "app/ui/MainWindow.h"
#include "platform/AppData.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QMessageBox>

using namespace drevan;

int main(int argc, char** argv) {
    DrevanApplication app(argc, argv);
    setProgramFilePath(QCoreApplication::applicationFilePath());

    // One instance per program file name: a copy under another name runs on its own.
    SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!instance.acquire()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Futtatás hiba"),
                        QStringLiteral("A kezelö program már el van indítva!"), QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        return 0;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Drevan TCP Híváslista kezelő"));
    QApplication::setApplicationName(QStringLiteral("Drevan TCP Híváslista kezelő"));
    MainWindow window;
    window.show();
    return app.exec();
}

// The desktop session's end closes the window as a termination signal does: the close
// steps run, dialogs waiting for an answer are cancelled, a window held by a long step
// is closed once the step lets it, and the message loop ends with code 0. The session
// manager itself cannot be had headless; what it calls can.
#include "app/ui/Termination.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMetaMethod>
#include <QTimer>
#include <QtTest>

using namespace drevan;

namespace {

// The application, able to say whether anyone listens to the session manager.
class App : public QApplication {
  public:
    using QApplication::QApplication;
    bool sessionEndHeard() const {
        return isSignalConnected(QMetaMethod::fromSignal(&QGuiApplication::commitDataRequest));
    }
};

// A window that, like the main window during a long step, refuses to close a few times.
class Window : public QWidget {
  public:
    int refusals = 0;
    int closeEvents = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeEvents;
        if (refusals > 0) {
            --refusals;
            event->ignore();
            return;
        }
        event->accept();
    }
};

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void sessionEndIsHeard();
    void closesAsTheUserWould_data();
    void closesAsTheUserWould();
};

void TestSessionEnd::sessionEndIsHeard() {
    auto* app = static_cast<App*>(QCoreApplication::instance());
    Window window;
    QVERIFY(!app->sessionEndHeard());
    endThroughWindow(*app, window);
    QVERIFY(app->sessionEndHeard());
}

void TestSessionEnd::closesAsTheUserWould_data() {
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("withDialog");
    QTest::newRow("idle window") << 0 << false;
    QTest::newRow("a dialog waits for an answer") << 0 << true;
    QTest::newRow("a long step holds the close") << 3 << false;
}

void TestSessionEnd::closesAsTheUserWould() {
    QFETCH(int, refusals);
    QFETCH(bool, withDialog);
    Window window;
    window.refusals = refusals;
    window.show();
    QDialog dialog;
    if (withDialog) dialog.show();

    // The application's own loop: the one the close ends.
    QTimer::singleShot(0, &window, [&window] { closeForTermination(window); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    const int code = QCoreApplication::exec();

    QCOMPARE(code, 0);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.closeEvents, refusals + 1);
    QVERIFY(!dialog.isVisible());
    if (withDialog) QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

int main(int argc, char** argv) {
    App app(argc, argv);
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionend.moc"

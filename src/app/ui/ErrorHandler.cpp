#include "app/ui/ErrorHandler.h"

#include <QEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <exception>

namespace drevan {
namespace {
bool g_writeFailed = false;

// The one error box on screen, the text it opened with, and the errors counted into it
// since. It never blocks: a server that sends fault after fault must not stack boxes
// the window cannot be closed behind.
QPointer<QMessageBox> g_box;
QString g_firstText;
int g_more = 0;

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// Closes the box with its window: a child window would stay on screen.
class CloseWithWindow : public QObject {
  public:
    explicit CloseWithWindow(QMessageBox* box) : QObject(box), m_box(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) m_box->close();
        return QObject::eventFilter(watched, event);
    }

  private:
    QMessageBox* m_box;
};

QString countedText() {
    return g_firstText + QStringLiteral("\n\n") + QStringLiteral("és további %1 hiba").arg(g_more);
}
ErrorHandler::Presenter& presenter() {
    static ErrorHandler::Presenter p;
    return p;
}
} // namespace

void ErrorHandler::setPresenter(Presenter p) {
    presenter() = std::move(p);
}
bool ErrorHandler::writeFailed() {
    return g_writeFailed;
}
void ErrorHandler::resetForTests() {
    g_writeFailed = false;
}

void ErrorHandler::HandleAppException(const AppError& error) {
    if (error.kind() == AppError::Kind::FileCreate) g_writeFailed = true;
    HandleAppException(error.kindName(), error.message());
}
QMessageBox* ErrorHandler::shownBox() {
    return g_box;
}

void ErrorHandler::HandleAppException(const QString& kind, const QString& message) {
    const QString text = kind + QLatin1Char('\n') + message;
    const QString title = QApplication::applicationDisplayName();
    if (presenter()) {
        presenter()(title, text);
    } else if (g_writeFailed) {
        // The program ends after this box: it is the last thing the user sees.
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, mainWindow());
        box.exec();
    } else if (g_box && g_box->isVisible()) {
        ++g_more;
        g_box->setText(countedText());
    } else {
        // A child of the main window: it closes with it and never keeps the program
        // running on its own.
        QWidget* window = mainWindow();
        auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (window) window->installEventFilter(new CloseWithWindow(box));
        box->setWindowModality(Qt::NonModal);
        g_box = box;
        g_firstText = text;
        g_more = 0;
        box->show();
    }
    if (g_writeFailed && QCoreApplication::instance()) QCoreApplication::exit(0);
}

bool DrevanApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError& e) {
        ErrorHandler::HandleAppException(e);
    } catch (const std::exception& e) {
        ErrorHandler::HandleAppException(AppError(QString()).kindName(), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace drevan

#include "app/ui/ErrorHandler.h"

#include <QMessageBox>
#include <exception>

namespace drevan {
namespace {
bool g_writeFailed = false;
ErrorHandler::Presenter& presenter() {
    static ErrorHandler::Presenter p;
    return p;
}
} // namespace

void ErrorHandler::setPresenter(Presenter p) { presenter() = std::move(p); }
bool ErrorHandler::writeFailed() { return g_writeFailed; }
void ErrorHandler::resetForTests() { g_writeFailed = false; }

void ErrorHandler::HandleAppException(const AppError& error) {
    if (error.kind() == AppError::Kind::FileCreate) g_writeFailed = true;
    HandleAppException(error.kindName(), error.message());
}

void ErrorHandler::HandleAppException(const QString& kind, const QString& message) {
    const QString text = kind + QLatin1Char('\n') + message;
    const QString title = QApplication::applicationDisplayName();
    if (presenter()) {
        presenter()(title, text);
    } else {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
        box.exec();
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

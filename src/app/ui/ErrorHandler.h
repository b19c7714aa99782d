#pragma once
// The application-wide error handler. Every event entry catches the project's own
// exception and hands it here; a file-creation error ends the program without saving
// anything more.
#include "platform/Errors.h"

#include <QApplication>
#include <functional>

class QMessageBox;

namespace drevan {

class ErrorHandler {
  public:
    // How an error box is put in front of the user; tests replace it.
    using Presenter = std::function<void(const QString& title, const QString& text)>;
    static void setPresenter(Presenter p);

    static bool writeFailed();
    static void resetForTests();
    // The error box on screen, if any.
    static QMessageBox* shownBox();

    // Shows the error (kind, line break, message) in a box that does not block. While
    // one is shown, further errors are counted into it ("és további %d hiba") instead
    // of opening more. After a file-creation error the box waits for its answer and the
    // message loop is told to end at once: the close steps do not run.
    static void HandleAppException(const AppError& error);
    static void HandleAppException(const QString& kind, const QString& message);
};

// A QApplication whose event delivery never lets an exception escape into Qt.
class DrevanApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace drevan

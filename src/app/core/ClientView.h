#pragma once
// What the client's core asks of the window. The main window implements it; tests use
// a recording fake. Every call only shows state: no rule lives behind it.
#include "calls/ListBuilder.h"
#include "platform/Errors.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace drevan {

struct NoticeText {
    QString title;
    QString instruction;
    QString content;
    QString footer;
    int autoCloseMs = 0; // 0: stays until closed
};

class ClientView {
  public:
    virtual ~ClientView() = default;

    virtual void showError(const AppError& error) = 0; // the application's error handler
    // A file could not be created earlier: nothing more is saved.
    virtual bool writeFailed() const = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void setAccountCell(int row, const QString& text) = 0;
    virtual void showPathRows(const QStringList& rows) = 0;
    // The mask shown in the check groups, the device line buttons and the line-filter
    // items; `devControl` enables the device-control button, `sendCommand` the send button.
    virtual void showAccess(quint32 mask, bool devControl, bool sendCommand) = 0;
    virtual void setLoginButtonsEnabled(bool enabled) = 0;
    virtual void setReloadEnabled(bool enabled) = 0;
    virtual void activateCallListPanel() = 0;
    virtual void setLoginPrefill(const QString& password, bool autoLogin) = 0;
    virtual void showLoginDialog() = 0;
    virtual void setConnectionFields(const QString& host, const QString& port) = 0;
    virtual QString hostNameText() const = 0;
    virtual QString portText() const = 0;

    // The shared notice window (connection, rejected login, incoming call).
    virtual void showNotice(const NoticeText& notice) = 0;
    virtual void closeNotice() = 0;
    // The connection-error dialog: closes by itself after 3 s and then calls back.
    virtual void showConnectionError() = 0;

    // The raw-reply display keeps this many last lines.
    static constexpr int kDisplayLines = 10000;
    virtual void appendDisplay(const QString& text) = 0; // raw replies, in red
    virtual void clearDisplay() = 0;
    virtual void setDisplayVisible(bool visible) = 0;
    virtual void showReceivedBytes(const QString& text) = 0;

    virtual void deviceStateChanged() = 0;
    virtual void showTelNums() = 0;
    virtual void showMessage(const QString& text) = 0; // a short note in the status line

    virtual std::unique_ptr<calls::BuildProgress> createBuildProgress() = 0;
    // Lets pending window events run (rate-limited by the caller).
    virtual void breathe() = 0;
};

} // namespace drevan

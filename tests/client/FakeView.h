/*
 * Implements each ClientView call by storing what it was given. Calls a test needs the history of
 * append to lists (titles, errors, notices, masks shown, reload states), so a test can read the
 * latest value or count them; the others overwrite one field or bump a counter. Harness ties a
 * RecorderClient to one FakeView and hands the view a guarded pointer back, which the delayed
 * error-dialog close uses. Tests poll these fields with QTRY macros while the event loop runs.
 */
#pragma once
// A window that only remembers what the client's core told it, so that the tests can
// check the whole road from socket to list without widgets. The connection-error dialog
// closes itself after a short delay and calls back, like the real one after 3 s.
#include "app/core/ClientView.h"
#include "app/core/RecorderClient.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace drevan::testing {

class FakeView : public ClientView {
  public:
    // Guarded pointer: it turns null when the client is destroyed, so an error-dialog close that
    // fires later does nothing instead of calling into a dead client.
    QPointer<RecorderClient> client;
    // Delay before the fake error dialog closes itself and calls back into the client.
    int errorDialogMs = 50;

    QList<AppError> errors;
    QStringList titles;
    QMap<int, QString> status;
    // Rows 0 to 3 of the account table; setAccountCell drops any other row.
    QString account[4];
    QStringList pathRows;
    QList<quint32> accessShown;
    bool devControl = false;
    bool sendCommand = false;
    bool loginButtons = true;
    QList<bool> reloadHistory;
    int callListPanel = 0;
    QString prefillPassword;
    bool prefillAuto = false;
    int loginDialogs = 0;
    // host and port are what hostNameText() and portText() return until setConnectionFields or a
    // test overwrites them; the port starts as a service name, not a number.
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("telnet");
    QList<NoticeText> notices;
    bool noticeVisible = false;
    NoticeText notice;
    int noticeCloses = 0;
    int connectionErrors = 0;
    QStringList display;
    bool displayVisible = false;
    QString receivedBytes;
    int deviceStates = 0;
    int telNumShows = 0;
    QStringList messages;

    QString title() const { return titles.isEmpty() ? QString() : titles.last(); }
    // No call yet counts as enabled, so a test reads the current state either way.
    bool reloadEnabled() const { return reloadHistory.isEmpty() || reloadHistory.last(); }
    int noticesTitled(const QString& t) const {
        int n = 0;
        for (const NoticeText& x : notices)
            n += x.title == t;
        return n;
    }

    void showError(const AppError& error) override { errors.append(error); }
    // The fake never reports a failed write.
    bool writeFailed() const override { return false; }
    void setWindowTitle(const QString& t) override { titles.append(t); }
    void setStatusText(int panel, const QString& text) override { status[panel] = text; }
    void setAccountCell(int row, const QString& text) override {
        if (row >= 0 && row < 4) account[row] = text;
    }
    void showPathRows(const QStringList& rows) override { pathRows = rows; }
    void showAccess(quint32 mask, bool dev, bool send) override {
        accessShown.append(mask);
        devControl = dev;
        sendCommand = send;
    }
    void setLoginButtonsEnabled(bool enabled) override { loginButtons = enabled; }
    void setReloadEnabled(bool enabled) override { reloadHistory.append(enabled); }
    void activateCallListPanel() override { ++callListPanel; }
    void setLoginPrefill(const QString& password, bool autoLogin) override {
        prefillPassword = password;
        prefillAuto = autoLogin;
    }
    void showLoginDialog() override { ++loginDialogs; }
    void setConnectionFields(const QString& h, const QString& p) override {
        host = h;
        port = p;
    }
    QString hostNameText() const override { return host; }
    QString portText() const override { return port; }

    void showNotice(const NoticeText& n) override {
        notices.append(n);
        notice = n;
        noticeVisible = true;
    }
    // The plain window: closing hides whatever it shows.
    void closeNotice() override {
        ++noticeCloses;
        noticeVisible = false;
    }
    void showConnectionError() override {
        ++connectionErrors;
        // Captures the guarded pointer by value, so whether the client still exists is checked
        // when the timer fires, not when the dialog opens.
        QTimer::singleShot(errorDialogMs, [c = client] {
            if (c) c->ErrorDialogDialogClose();
        });
    }

    void appendDisplay(const QString& text) override { display.append(text); }
    void clearDisplay() override { display.clear(); }
    void setDisplayVisible(bool visible) override { displayVisible = visible; }
    void showReceivedBytes(const QString& text) override { receivedBytes = text; }
    void deviceStateChanged() override { ++deviceStates; }
    void showTelNums() override { ++telNumShows; }
    void showMessage(const QString& text) override { messages.append(text); }
    // Returns no progress window, so the list is built without one.
    std::unique_ptr<calls::BuildProgress> createBuildProgress() override { return nullptr; }
    // Called at each pause of a long step, before the window's events run.
    std::function<void()> onBreathe;
    void breathe() override {
        if (onBreathe) onBreathe();
        // The hook runs first so a test can act at each pause; then queued socket and timer events
        // are handled as in the real window.
        QCoreApplication::processEvents();
    }
};

// A client with its fake window, counting the lists it has built.
struct Harness {
    FakeView view;
    RecorderClient client;
    int listsBuilt = 0;

    Harness() : client(view) {
        // Set after construction: `view` is declared before `client`, so it is built first and
        // cannot be given the client in its own initializer.
        view.client = &client;
        // Counts each built list; tests wait on this counter.
        QObject::connect(&client, &RecorderClient::listBuilt, [this] { ++listsBuilt; });
    }
};

} // namespace drevan::testing

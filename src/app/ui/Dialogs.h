#pragma once
// The non-blocking windows of the main window: the shared notice, the connection-error
// dialog, the login dialog and the progress window of a list build.
#include "app/core/ClientView.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QCheckBox;
class QProgressBar;

namespace drevan {

// One notice window for every notice, updated in place; its auto-close is set or
// cancelled on every use.
class NoticeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit NoticeWindow(QWidget* parent);
    void showNotice(const NoticeText& notice);
    const NoticeText& current() const { return m_current; }

  private:
    NoticeText m_current;
    QLabel* m_instruction;
    QLabel* m_content;
    QLabel* m_footer;
    QTimer m_autoClose;
};

// "Kapcsolódási hiba": closes by itself after three seconds; `closed` then switches the
// client to off-line work.
class ConnectionErrorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ConnectionErrorDialog(QWidget* parent);
    QProgressBar* progress() const { return m_progress; }
  Q_SIGNALS:
    void finishedClosing();

  protected:
    void done(int r) override;

  private:
    QProgressBar* m_progress;
    QTimer m_tick;
    int m_elapsed = 0;
    bool m_reported = false;
};

// "Bejelentkezés": password input with password echo, the automatic-login check box.
class LoginDialog : public QDialog {
    Q_OBJECT
  public:
    LoginDialog(const QString& password, bool autoLogin, QWidget* parent);
    QLineEdit* input() const { return m_input; }
  Q_SIGNALS:
    void loginClicked(const QString& password, bool autoLogin);
    void verifyClicked(bool checked);

  private:
    QLineEdit* m_input;
    QCheckBox* m_auto;
};

} // namespace drevan

#pragma once
// The connection page: login and disconnect, the server's name and port, the account
// table, the user's rights (display only) and the service user's reply display with its
// byte counters. Every change of state comes from the client through the main window.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace drevan {

class RecorderClient;

class ConnectionPage : public QWidget {
    Q_OBJECT
  public:
    explicit ConnectionPage(RecorderClient& client, QWidget* parent = nullptr);

    void setLoginEnabled(bool enabled);
    void setAccountCell(int row, const QString& text);
    void setConnectionFields(const QString& host, const QString& port);
    QString hostNameText() const;
    QString portText() const;
    // The access mask in the two check groups: the lines and the notices.
    void showRights(quint32 mask);

    void appendDisplay(const QString& text);
    void clearDisplay();
    void setDisplayVisible(bool visible);
    void showReceivedBytes(const QString& text);

  Q_SIGNALS:
    void loginRequested();

  private:
    QWidget* buildRights();

    RecorderClient& m_client;
    QPushButton* m_login = nullptr;
    QLineEdit* m_hostName = nullptr;
    QComboBox* m_port = nullptr;
    QTableWidget* m_account = nullptr;
    QListWidget* m_lineRights = nullptr;
    QListWidget* m_noticeRights = nullptr;
    QPlainTextEdit* m_replies = nullptr;
    QLabel* m_received = nullptr;
    QLabel* m_sent = nullptr;
};

} // namespace drevan

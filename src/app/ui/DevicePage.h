#pragma once
// The device-control page: the mode and line choices, the forwarding numbers with the
// active one marked, and the send button. The tables it reads and writes are the
// client's (mode per band and line, active number per line and band).
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QVBoxLayout;
class QListWidget;
class QPushButton;

namespace drevan {

class RecorderClient;

class DevicePage : public QWidget {
    Q_OBJECT
  public:
    explicit DevicePage(RecorderClient& client, QWidget* parent = nullptr);

    // The line buttons follow the access mask's line bits; `sendCommand` enables sending.
    void showAccess(quint32 mask, bool sendCommand);
    // Fills the forwarding numbers again and marks the active one.
    void ShowTelNums();
    void setActiveTelNum(int row);
    void RadioGr_SelectLineClick(int line);
    void RadioGr_SelectModeClick(int mode);

    // What the status line says once a mode change has gone to the device.
    QString sentText() const;

  Q_SIGNALS:
    void statusMessage(const QString& text);

  private:
    // With no line chosen yet, the first line the user may see is chosen, so that its
    // mode and its active forwarding number are shown from the start.
    bool selectFirstLine();
    void showLineMode(int line);
    void setNumbersExpanded(bool expanded);

    RecorderClient& m_client;
    QPushButton* m_send = nullptr;
    QButtonGroup* m_modes = nullptr;
    QButtonGroup* m_lines = nullptr;
    QGroupBox* m_numbersPanel = nullptr;
    QListWidget* m_numbers = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace drevan

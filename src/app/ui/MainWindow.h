#pragma once
// The main window: the navigation bar, the page stack, the status bar and the clock;
// it connects the pages to the client's core and shows what the core tells its
// ClientView. It holds no rule that a test would want to check on its own; those live in
// the core classes, and each page's widgets live in the page's own class.
#include "app/core/ClientView.h"

#include <memory>

#include <QDate>
#include <QElapsedTimer>
#include <QMainWindow>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolBox;

namespace drevan {

class RecorderClient;
class NoticeWindow;
class PlayerPanel;
class ExportActions;
class StatsPage;
class CallListPage;
class FoldersPage;
class ConnectionPage;
class DevicePage;
class FilterPanel;
namespace book {
class TelBookPage;
class LostCallsPage;
class PhoneBookModel;
class LostCallsModel;
} // namespace book

class MainWindow : public QMainWindow, public ClientView {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr); // FormCreate
    ~MainWindow() override;                         // FormDestroy

    // Page indexes of the page stack.
    // The statistics page comes after the others, so that their indexes stay.
    enum Page {
        PageCallList = 0,
        PageSettings,
        PageTelBook,
        PageLanSetting,
        PageInfo,
        PageDeviceCntrl,
        PageLostCalls,
        PageStats
    };

    // --- navigation ---
    void AdvNavBarPanelActivate(int newIndex);
    void AdvOfficePagerChange(int index);
    void showPage(Page page);
    void backToCallList(); // the two "Vissza" buttons

    // --- timer and date change ---
    void onTimerTick();
    void WMTimeChange();
    QDate ProgDate; // the calendar day the list's relative day filters count from

    RecorderClient& client() { return *m_client; }
    CallListPage* callListPage() const { return m_callListPage; }
    FilterPanel* filterPanel() const { return m_filters; }
    DevicePage* devicePage() const { return m_devicePage; }
    book::TelBookPage* telBookPage() const { return m_telBookPage; }
    book::LostCallsPage* lostCallsPage() const { return m_lostCallsPage; }
    StatsPage* statsPage() const { return m_statsPage; }
    NoticeWindow* noticeWindow() const { return m_notice; }
    PlayerPanel* playerPanel() const { return m_player; }
    ExportActions* exportActions() const { return m_exports; }
    // The shared login dialog's input and check box (kept between showings).
    QString loginPrefill() const { return m_loginPassword; }
    bool loginAutoChecked() const { return m_loginAuto; }

    // --- ClientView ---
    void showError(const AppError& error) override;
    bool writeFailed() const override;
    void setWindowTitle(const QString& title) override { QMainWindow::setWindowTitle(title); }
    void setStatusText(int panel, const QString& text) override;
    void setAccountCell(int row, const QString& text) override;
    void showPathRows(const QStringList& rows) override;
    void showAccess(quint32 mask, bool devControl, bool sendCommand) override;
    void setLoginButtonsEnabled(bool enabled) override;
    void setReloadEnabled(bool enabled) override;
    void activateCallListPanel() override { backToCallList(); }
    void setLoginPrefill(const QString& password, bool autoLogin) override;
    void showLoginDialog() override;
    void setConnectionFields(const QString& host, const QString& port) override;
    QString hostNameText() const override;
    QString portText() const override;
    void showNotice(const NoticeText& notice) override;
    void closeNotice() override;
    void showConnectionError() override;
    void appendDisplay(const QString& text) override;
    void clearDisplay() override;
    void setDisplayVisible(bool visible) override;
    void showReceivedBytes(const QString& text) override;
    void deviceStateChanged() override {}
    void showTelNums() override; // ShowTelNums
    void showMessage(const QString& text) override;
    std::unique_ptr<calls::BuildProgress> createBuildProgress() override;
    void breathe() override;

  protected:
    void showEvent(QShowEvent* event) override;
    // Space that no control took (no text field, button or list has it) plays or stops.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildNavBar();
    void buildPages();
    void buildStatusBar();
    QPushButton* pageButton(const QString& name, const QString& hint, const QString& text, Page page);
    void onTelBookBack();

    std::unique_ptr<RecorderClient> m_client;
    std::unique_ptr<book::PhoneBookModel> m_bookModel;
    std::unique_ptr<book::LostCallsModel> m_lostModel;
    QToolBox* m_navBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_deviceButton = nullptr;
    FilterPanel* m_filters = nullptr;
    CallListPage* m_callListPage = nullptr;
    FoldersPage* m_foldersPage = nullptr;
    ConnectionPage* m_connectionPage = nullptr;
    DevicePage* m_devicePage = nullptr;
    book::TelBookPage* m_telBookPage = nullptr;
    book::LostCallsPage* m_lostCallsPage = nullptr;
    StatsPage* m_statsPage = nullptr;
    NoticeWindow* m_notice = nullptr;
    PlayerPanel* m_player = nullptr;
    ExportActions* m_exports = nullptr;
    QLabel* m_statusPanels[5] = {};
    QProgressBar* m_statusProgress = nullptr;
    QString m_loginPassword;
    bool m_loginAuto = true;
    bool m_closed = false;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_monotonic;
    qint64 m_wallAtLastTick = 0;
};

} // namespace drevan

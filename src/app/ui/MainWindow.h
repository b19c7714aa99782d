#pragma once
// The main window: owns the pages and connects them to the client's core. It holds
// no rule that a test would want to check on its own; those live in the core classes.
#include "app/core/ClientView.h"
#include "app/ui/FilterMenus.h"
#include "calls/CallFilter.h"

#include <memory>

#include <QDate>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBox;
class QToolButton;

namespace drevan {

class RecorderClient;
class NoticeWindow;
class PlayerPanel;
class ExportActions;
class StatsPage;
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
    enum Page { PageCallList = 0, PageSettings, PageTelBook, PageLanSetting, PageInfo, PageDeviceCntrl, PageLostCalls,
                PageStats };

    // --- navigation ---
    void AdvNavBarPanelActivate(int newIndex);
    void AdvOfficePagerChange(int index);
    void showPage(Page page);
    void backToCallList(); // the two "Vissza" buttons

    // --- search by call identifier ---
    void Btt_srcsridClick();
    // Makes the listed row `row` current and shows it; false when there is no such row.
    bool selectListedRow(int row);

    // --- timer and date change ---
    void onTimerTick();
    void WMTimeChange();
    QDate ProgDate;

    // --- filters (the menus' effects belong to the call-list core) ---
    void StoredLastButton(QToolButton* button);
    void FilterSelect(QAction* item);
    void FilterSelectRange();
    void FilterActivate();
    QToolButton* LastButton = nullptr;

    // Controls that other parts of the program and the tests reach by name.
    QToolBox* AdvNavBar = nullptr;
    QStackedWidget* AdvOfficePager = nullptr;
    QToolButton* Button_FilterDays = nullptr;
    QToolButton* Button_FilterType = nullptr;
    QToolButton* Button_FilterLine = nullptr;
    QToolButton* Button_FilterOp = nullptr;
    QToolButton* Button_FilterDate = nullptr;
    QMenu* Filter_Lines = nullptr;
    QMenu* Filter_Ops = nullptr;
    QMenu* Filter_Direct = nullptr;
    QMenu* Filter_Days = nullptr;
    DateRangePopup* Filter_Datum = nullptr;
    QLabel* statusPanels[5] = {};
    QProgressBar* statusProgress = nullptr;
    QTableWidget* PathGrid = nullptr;
    QTableWidget* StringGridAccount = nullptr;
    QListWidget* CheckListBox = nullptr;
    QListWidget* CheckListBoxOther = nullptr;
    QButtonGroup* RadioGr_SelectLine = nullptr;
    QButtonGroup* RadioGr_SelectMode = nullptr;
    QLineEdit* HostNameEdit = nullptr;
    QComboBox* ComboBoxPort = nullptr;
    QPlainTextEdit* DisplayMemo = nullptr;
    QLabel* StatusBar1Panels[2] = {};
    QLineEdit* Edit_xls = nullptr;
    QLineEdit* Edit_doc = nullptr;
    QCheckBox* CheckBox_XLSopen = nullptr;
    QCheckBox* CheckBox_DOCopen = nullptr;
    QLabel* LBL_TotalList = nullptr;
    QLabel* Label_err = nullptr;
    QTableView* StringGrid_Calls = nullptr;
    QPushButton* Button_DevControl = nullptr;
    QPushButton* Button_SendCommand = nullptr;
    QGroupBox* Panel_TelNumList = nullptr;
    QListWidget* Memo_TelNums = nullptr;

    RecorderClient& client() { return *m_client; }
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
    void RadioGr_SelectLineClick(int line);
    void RadioGr_SelectModeClick(int mode);
    void setActiveTelNum(int row);
    void showMessage(const QString& text) override;
    std::unique_ptr<calls::BuildProgress> createBuildProgress() override;
    void breathe() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildNavBar();
    QWidget* buildCallListPage();
    QWidget* buildSettingsPage();
    QWidget* buildTelBookPage();
    QWidget* buildLanSettingPage();
    QWidget* buildInfoPage();
    QWidget* buildDevicePage();
    QWidget* buildLostCallsPage();
    void buildStatusBar();
    void buildFilterMenus();
    QPushButton* pageButton(const QString& name, const QString& hint, const QString& text, Page page);

    void syncFilterWidgets();
    void syncExportsFromWidgets();
    void onTelBookBack();

    std::unique_ptr<RecorderClient> m_client;
    book::PhoneBookModel* m_bookModel = nullptr;
    book::LostCallsModel* m_lostModel = nullptr;
    book::TelBookPage* m_telBookPage = nullptr;
    book::LostCallsPage* m_lostCallsPage = nullptr;
    NoticeWindow* m_notice = nullptr;
    PlayerPanel* m_player = nullptr;
    ExportActions* m_exports = nullptr;
    StatsPage* m_statsPage = nullptr;
    QString m_loginPassword;
    bool m_loginAuto = true;
    bool m_closed = false;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_monotonic;
    qint64 m_wallAtLastTick = 0;
};

} // namespace drevan

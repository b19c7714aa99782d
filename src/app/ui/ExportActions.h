#pragma once
// The call-list page's export buttons and the settings page's export controls. The
// buttons save the list as it is shown (filters applied, in the order shown, the
// hidden recording column included) through the writers of src/export; a failed export
// shows its error and the program goes on.
#include "export/ExportFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace drevan {

class RecorderClient;

// What an over-long list may become.
enum class LongListChoice { Cancel, FirstRows, Xlsx };

// Everything the exports ask the user or hand to the system; tests replace them.
struct ExportPrompts {
    // The save dialog: filter, default suffix, starting folder (may be empty), proposed
    // name. Returns the chosen native path, empty when cancelled.
    std::function<QString(const QString& filter, const QString& suffix, const QString& folder,
                          const QString& name)>
        saveFile;
    // A Yes/No question (the overwrite warning); true for Yes.
    std::function<bool(const QString& text)> confirm;
    // The list has more rows than an .xls sheet holds.
    std::function<LongListChoice(qsizetype rows)> longList;
    // The folder dialog: caption, title, starting folder. Empty when cancelled.
    std::function<QString(const QString& caption, const QString& title, const QString& folder)> chooseFolder;
    // The shell's "open".
    std::function<bool(const QString& nativePath)> open;
};
ExportPrompts defaultExportPrompts(QWidget* parent);

class ExportActions : public QObject {
    Q_OBJECT
  public:
    // `window`: the parent of the dialogs and of this object.
    ExportActions(QWidget* window, RecorderClient& client);

    // The settings page's group box: Edit_xls, Btt_dirxls, CheckBox_XLSopen, Edit_doc,
    // Btt_dirdoc, CheckBox_DOCopen.
    QGroupBox* buildSettingsBox(QWidget* parent);
    // Button_Excel and Button_Word, added to the call-list page's tool row.
    void addButtons(QWidget* page, QBoxLayout* row);
    // The list view whose columns (widths, hidden ones) and row height the exports keep.
    void setCallView(const QTableView* view) { m_view = view; }

    // The client's export settings shown in the controls, and the controls' values
    // written back to the client.
    void showSettings();
    void storeSettings();

    // Both run after the long step that is running, if any.
    void XLSexport_Click();
    void WORDexport_click();
    void Btt_dirxlsClick();
    void Btt_dirdocClick();
    // Stores the export settings right after a folder was chosen.
    void DirectoryEditProgChange();

    ExportPrompts prompts;

  private:
    void exportXls();
    void exportDoc();
    void exportList(exporting::Format format, const QString& folder, bool openAfter, qsizetype rowLimit);
    std::vector<exporting::ExportColumn> viewColumns() const;
    void chooseFolder(bool xls);

    RecorderClient& m_client;
    const QTableView* m_view = nullptr;
    QLineEdit* m_xlsFolder = nullptr;
    QLineEdit* m_docFolder = nullptr;
    QCheckBox* m_openXls = nullptr;
    QCheckBox* m_openDoc = nullptr;
};

} // namespace drevan

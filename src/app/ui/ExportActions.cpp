/*
 * Builds the call-list export settings and buttons and runs the XLS, XLSX and DOC exports. A
 * button click goes through the client's gate to exportXls or exportDoc, then exportList: save
 * dialog, overwrite question, a table built from the model's visible rows and the view's columns,
 * a save under the wait cursor, an error box on failure and an optional open. Every question goes
 * through the replaceable `prompts` functions. The folder and open-after fields mirror the
 * client's export settings, and a folder change writes them back and saves them at once.
 */
#include "app/ui/ExportActions.h"

#include "app/core/RecorderClient.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/Glyphs.h"
#include "calls/CallListModel.h"
#include "export/CallListTable.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "platform/ShellOpen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace drevan {

using exporting::Format;

namespace {

// These strings hold accented letters and are read with QString::fromUtf8 where used.
const char* const kFolderCaption = "Tallózás a mappák között...";
const char* const kXlsFolderTitle = "Válassza ki az alapértelmezett XLS mentési könyvtárat.";
const char* const kDocFolderTitle = "Válassza ki az alapértelmezett DOC mentési könyvtárat.";

// The folder dialog: a caption, the title above the folders, and an edit box for the
// folder's name; centred on the screen.
class FolderDialog : public QDialog {
  public:
    // The file dialog lives as a plain child widget below the title label, and its own accept or
    // reject closes the outer dialog.
    FolderDialog(const QString& caption, const QString& title, const QString& folder, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("FolderDialog"));
        setWindowTitle(caption);
        auto* v = new QVBoxLayout(this);
        auto* label = new QLabel(title, this);
        label->setObjectName(QStringLiteral("FolderDialogTitle"));
        label->setTextFormat(Qt::PlainText);
        v->addWidget(label);
        m_files = new QFileDialog(this, caption, folder);
        m_files->setWindowFlags(Qt::Widget);
        // Only Qt's own dialog can be laid out inside another widget; a native one opens as a
        // separate window.
        m_files->setOption(QFileDialog::DontUseNativeDialog);
        m_files->setOption(QFileDialog::ShowDirsOnly);
        m_files->setFileMode(QFileDialog::Directory);
        v->addWidget(m_files);
        connect(m_files, &QFileDialog::accepted, this, &QDialog::accept);
        connect(m_files, &QFileDialog::rejected, this, &QDialog::reject);
        resize(560, 420);
        if (const QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    // The first selected folder, or an empty string when none is selected.
    QString folder() const { return m_files->selectedFiles().value(0); }

  private:
    QFileDialog* m_files;
};

// Sets the wait cursor for its lifetime and restores it on every exit, a thrown exception
// included; it cannot be copied, so each set is undone once.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Example: "A\rB" becomes "A\nB", and "A\r\nB" becomes "A\n\nB" with an empty line between.
QString displayText(const QString& text) {
    // The questions mark their line breaks with a carriage return.
    return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

// Each prompt answers with an empty string, false or Cancel when the user backs out, and the
// export stops on that.
ExportPrompts defaultExportPrompts(QWidget* parent) {
    ExportPrompts p;
    p.saveFile = [parent](const QString& filter, const QString& suffix, const QString& folder,
                          const QString& name) {
        QFileDialog dlg(parent, QString(), folder, filter);
        dlg.setObjectName(QStringLiteral("SaveDialog"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // The suffix is added when the typed name has none.
        dlg.setDefaultSuffix(suffix);
        // The export asks its own overwrite question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.selectFile(name);
        if (dlg.exec() != QDialog::Accepted) return QString();
        return dlg.selectedFiles().value(0);
    };
    p.confirm = [parent](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Megerősítés"), displayText(text),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName(QStringLiteral("OverwriteQuestion"));
        box.setTextFormat(Qt::PlainText);
        // No is the default, so Enter alone never overwrites a file.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    p.longList = [parent](qsizetype rows) {
        QMessageBox box(
            QMessageBox::Question, QStringLiteral("Drevan üzenet"),
            QStringLiteral("A híváslista %1 sort tartalmaz, egy XLS munkalapra legfeljebb %2 sor fér.\n"
                           "Mit szeretne?")
                .arg(rows)
                .arg(exporting::maxDataRows(Format::Xls)),
            QMessageBox::NoButton, parent);
        box.setObjectName(QStringLiteral("LongListQuestion"));
        QPushButton* xlsx =
            box.addButton(QStringLiteral("Mentés XLSX munkafüzetként"), QMessageBox::AcceptRole);
        QPushButton* first =
            box.addButton(QStringLiteral("Az első %1 sor mentése").arg(exporting::maxDataRows(Format::Xls)),
                          QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Mégse"), QMessageBox::RejectRole);
        // XLSX is the default and Escape cancels; any other way of closing also ends as Cancel,
        // because only the two save buttons map to other choices.
        box.setDefaultButton(xlsx);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == xlsx) return LongListChoice::Xlsx;
        if (box.clickedButton() == first) return LongListChoice::FirstRows;
        return LongListChoice::Cancel;
    };
    p.chooseFolder = [parent](const QString& caption, const QString& title, const QString& folder) {
        FolderDialog dlg(caption, title, folder, parent);
        return dlg.exec() == QDialog::Accepted ? dlg.folder() : QString();
    };
    p.open = [](const QString& path) { return shellOpen(path); };
    return p;
}

// Parented to the window and deleted with it. Exports call only through `prompts`, so replacing
// its functions replaces every dialog.
ExportActions::ExportActions(QWidget* window, RecorderClient& client) : QObject(window), m_client(client) {
    prompts = defaultExportPrompts(window);
}

QGroupBox* ExportActions::buildSettingsBox(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("Híváslista exportálás"), parent);
    auto* form = new QFormLayout(box);
    // These lambdas capture by reference and run only inside this call.
    auto folderRow = [&](QLineEdit*& edit, const QString& editName, const QString& buttonName,
                         const QString& label, void (ExportActions::*handler)()) {
        edit = new QLineEdit(box);
        edit->setObjectName(editName);
        edit->setReadOnly(true); // chosen through the folder button only
        // The row's label is the form's, not the field's buddy: name the field itself, or
        // a screen reader announces it by the group's title.
        edit->setAccessibleName(label);
        edit->setToolTip(label);
        auto* button = new QPushButton(glyphIcon(Glyph::Folder), QStringLiteral("..."), box);
        button->setObjectName(buttonName);
        button->setToolTip(QStringLiteral("%1: mappa kiválasztása").arg(label));
        button->setAccessibleName(button->toolTip());
        connect(button, &QPushButton::clicked, this, handler);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        form->addRow(label, row);
    };
    auto check = [&](QCheckBox*& cb, const QString& name, const QString& text, const QString& hint) {
        cb = new QCheckBox(text, box);
        cb->setObjectName(name);
        cb->setToolTip(hint);
        form->addRow(QString(), cb);
    };
    folderRow(m_xlsFolder, QStringLiteral("Edit_xls"), QStringLiteral("Btt_dirxls"),
              QStringLiteral("XLS alapértelmezett mentési helye"), &ExportActions::Btt_dirxlsClick);
    check(m_openXls, QStringLiteral("CheckBox_XLSopen"), QStringLiteral("XLS megnyitása mentés után"),
          QStringLiteral("A mentett munkafüzet megnyitása a hozzá rendelt programmal"));
    folderRow(m_docFolder, QStringLiteral("Edit_doc"), QStringLiteral("Btt_dirdoc"),
              QStringLiteral("DOC alapértelmezett mentési helye"), &ExportActions::Btt_dirdocClick);
    check(m_openDoc, QStringLiteral("CheckBox_DOCopen"), QStringLiteral("DOC megnyitása mentés után"),
          QStringLiteral("A mentett dokumentum megnyitása a hozzá rendelt programmal"));
    // buildSettingsBox must run before showSettings, storeSettings or any export, which read the
    // fields it creates; showSettings later replaces these defaults.
    const ExportSettings defaults = defaultExportSettings();
    m_xlsFolder->setText(defaults.toXLS);
    m_docFolder->setText(defaults.toDOC);
    return box;
}

void ExportActions::addButtons(QWidget* page, QBoxLayout* row) {
    auto make = [&](const QString& name, const QString& text, const QString& hint,
                    void (ExportActions::*handler)()) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        b->setToolTip(hint);
        // The hint also names the button for screen readers.
        b->setAccessibleName(hint);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    make(QStringLiteral("Button_Excel"), QStringLiteral("Excel"), QStringLiteral("Export to XLS"),
         &ExportActions::XLSexport_Click);
    make(QStringLiteral("Button_Word"), QStringLiteral("Word"), QStringLiteral("Export to DOC"),
         &ExportActions::WORDexport_click);
}

void ExportActions::showSettings() {
    const ExportSettings& e = m_client.exports;
    m_xlsFolder->setText(e.toXLS);
    m_docFolder->setText(e.toDOC);
    m_openXls->setChecked(e.opXLS);
    m_openDoc->setChecked(e.opDOC);
}

// The reverse of showSettings: all four fields go back into the client's settings.
void ExportActions::storeSettings() {
    ExportSettings& e = m_client.exports;
    e.toXLS = m_xlsFolder->text();
    e.toDOC = m_docFolder->text();
    e.opXLS = m_openXls->isChecked();
    e.opDOC = m_openDoc->isChecked();
}

// One entry per model column, read from m_view, which must be set before an export. Example: a
// hidden column, or one 0 px wide in the view, takes CallListModel::columnWidth; a shown column
// 140 px wide keeps 140.
std::vector<exporting::ExportColumn> ExportActions::viewColumns() const {
    const QTableView* view = m_view;
    const QAbstractItemModel* model = view->model();
    std::vector<exporting::ExportColumn> columns;
    for (int c = 0; c < calls::ColumnCount; ++c) {
        exporting::ExportColumn col;
        col.header = calls::CallListModel::columnHeader(c);
        col.hidden = view->isColumnHidden(c);
        // A hidden column has no width in the view: it keeps the list's own.
        const int width = view->columnWidth(c);
        col.widthPx = col.hidden || width <= 0 ? calls::CallListModel::columnWidth(c) : width;
        // Alignment comes from the first row; an empty list leaves every column left-aligned.
        const QVariant align =
            model->rowCount() > 0 ? model->index(0, c).data(Qt::TextAlignmentRole) : QVariant();
        col.alignment = align.isValid() ? Qt::Alignment(align.toInt()) : Qt::Alignment(Qt::AlignLeft);
        columns.push_back(col);
    }
    return columns;
}

void ExportActions::exportList(Format format, const QString& folder, bool openAfter, qsizetype rowLimit) {
    const QString ext = exporting::extension(format);
    // The Excel filter is built from the format's extension, so XLS and XLSX each offer their own
    // pattern.
    const QString filter = format == Format::Doc ? QStringLiteral("Word files (*.doc)")
                                                 : QStringLiteral("Excel files (*.%1)").arg(ext);
    // An empty folder passes no start folder; otherwise the stored one goes in native form.
    const QString start = folder.isEmpty() ? QString() : paths::toNative(folder);
    const QString path =
        prompts.saveFile(filter, ext, start, exporting::proposedFileName(format, Clock::today()));
    if (path.isEmpty()) return;
    // Asked here because the save dialog was told not to ask; a No ends the export with nothing
    // written.
    if (QFileInfo::exists(path) &&
        !prompts.confirm(exporting::overwriteQuestion(QDir::toNativeSeparators(path))))
        return;

    // Built after the questions, so it reads the rows visible once the user has answered; row
    // height comes from the view's default section size.
    const calls::CallListModel* model = m_client.callList().model();
    const exporting::CallListTable table(model->store(), model->visibleRows(), viewColumns(),
                                         m_view->verticalHeader()->defaultSectionSize());
    // rowLimit cuts the table to its first rows; the full row count keeps them all.
    const exporting::FirstRows rows(table, rowLimit);
    // The lambda scopes the wait cursor, so it is restored before an error box or the opened file
    // appears.
    const Status saved = [&] {
        const WaitCursor busy; // a long list takes seconds
        return exporting::saveTable(format, rows, path);
    }();
    if (!saved) {
        // Shown like every error, but not as a file-creation error: that kind ends the
        // program, and a failed export loses nothing else.
        ErrorHandler::HandleAppException(saved.toAppError());
        return;
    }
    // Opened only after a successful save, and only when asked.
    if (openAfter) prompts.open(path);
}

// A click that comes while a long step lets the window breathe would read a list half
// built or half filtered: the export waits for the step, and then reads the list it left.
void ExportActions::XLSexport_Click() {
    m_client.gate().run([this] { exportXls(); });
}

void ExportActions::WORDexport_click() {
    m_client.gate().run([this] { exportDoc(); });
}

void ExportActions::exportXls() {
    const qsizetype rows = m_client.callList().model()->rowCount();
    Format format = Format::Xls;
    qsizetype limit = rows;
    // Example: with room for N data rows on a sheet, a list of N + 1 rows asks, while exactly N
    // are exported as they are.
    if (rows > exporting::maxDataRows(Format::Xls)) {
        // Never cut short without asking.
        switch (prompts.longList(rows)) {
        case LongListChoice::Cancel:
            return;
        case LongListChoice::FirstRows:
            limit = exporting::maxDataRows(Format::Xls);
            break;
        // XLSX keeps every row and still uses the XLS folder and open setting.
        case LongListChoice::Xlsx:
            format = Format::Xlsx;
            break;
        }
    }
    exportList(format, m_xlsFolder->text(), m_openXls->isChecked(), limit);
}

void ExportActions::exportDoc() {
    // The DOC export asks no row question and takes every row in the model.
    exportList(Format::Doc, m_docFolder->text(), m_openDoc->isChecked(),
               m_client.callList().model()->rowCount());
}

void ExportActions::chooseFolder(bool xls) {
    QLineEdit* edit = xls ? m_xlsFolder : m_docFolder;
    const QString start = edit->text().isEmpty() ? QString() : paths::toNative(edit->text());
    const QString chosen = prompts.chooseFolder(
        QString::fromUtf8(kFolderCaption), QString::fromUtf8(xls ? kXlsFolderTitle : kDocFolderTitle), start);
    // A cancelled choice keeps the old text and saves nothing.
    if (chosen.isEmpty()) return;
    edit->setText(QDir::toNativeSeparators(chosen));
    DirectoryEditProgChange();
}

void ExportActions::Btt_dirxlsClick() {
    chooseFolder(true);
}
void ExportActions::Btt_dirdocClick() {
    chooseFolder(false);
}

void ExportActions::DirectoryEditProgChange() {
    // storeSettings copies the check boxes as well, so their current state is saved with the
    // folder; on a failed save the error is shown and the new folder stays in its field.
    storeSettings();
    if (const Status saved = Save_RegData(m_client.exports, m_client.paths.drevanIsOk); !saved)
        ErrorHandler::HandleAppException(saved.toAppError());
}

} // namespace drevan

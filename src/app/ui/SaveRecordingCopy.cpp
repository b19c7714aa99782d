/*
 * Copies the selected recording to a file the user picks, asking its questions through a
 * CopyDialogs pair that callers can replace; standard() gives a Qt save dialog and a yes/no box. A
 * cancel or a "no" ends the flow without a message. A chosen folder, a folder that cannot be
 * created or a failed copy is reported through reportError.
 */
#include "app/ui/SaveRecordingCopy.h"

#include "media/RecordingCopy.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace drevan {

CopyDialogs CopyDialogs::standard() {
    CopyDialogs d;
    d.chooseFile = [](QWidget* parent, const QString& folder, const QString& proposal) {
        QFileDialog dialog(parent, QStringLiteral("Másolat készítése a hangfelvételről"), folder,
                           QStringLiteral("Audio file (*.wav)"));
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog asks nothing about an existing file: the copy asks before replacing.
        dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
        dialog.selectFile(proposal);
        // A cancel, or an accept with nothing selected, gives the empty string that callers treat
        // as cancelled.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    d.confirm = [](QWidget* parent, const QString& title, const QString& question) {
        QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName(QStringLiteral("CopyQuestion"));
        box.setTextFormat(Qt::PlainText);
        // "No" is the default, so pressing Enter never replaces a file or creates a folder. Plain
        // text shows the path's characters as they are.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    return d;
}

void Button_SavefileClick(QWidget* parent, const QString& selectedWavFile, const CopyDialogs& dialogs,
                          const std::function<void(const AppError&)>& reportError) {
    // With no selected recording, no dialog opens.
    if (selectedWavFile.isEmpty()) return;
    // The dialog opens on drive C: where there is one, else in the home folder.
    QString folder = paths::toNative(QStringLiteral("C:\\"));
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString target = dialogs.chooseFile(parent, folder, media::copyProposal(selectedWavFile));
    if (target.isEmpty()) return;

    const QFileInfo info(target);
    auto fail = [&](const QString& message) { reportError(AppError(AppError::Kind::General, message)); };
    if (info.isDir())
        return fail(QStringLiteral("A másolat nem hozható létre: %1\nEz egy mappa.").arg(target));
    // Declining the replacement ends the flow without an error.
    if (info.exists() &&
        !dialogs.confirm(
            parent, QStringLiteral("Fájl cseréje"),
            QStringLiteral("A(z) „%1” fájl már létezik.\nLecseréli?").arg(QDir::toNativeSeparators(target))))
        return;
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!dialogs.confirm(parent, QStringLiteral("Mappa létrehozása"),
                             QStringLiteral("A(z) „%1” mappa nem létezik.\nLétrehozza?").arg(dir)))
            return;
        // mkpath also creates any missing folders above this one.
        if (!QDir().mkpath(dir)) return fail(QStringLiteral("A mappa nem hozható létre: %1").arg(dir));
    }
    // The source goes as a native path and the target as an absolute one; a failed copy reports
    // its own error.
    if (const Status copied = media::copyRecording(paths::toNative(selectedWavFile), info.absoluteFilePath());
        !copied)
        fail(copied.error());
}

} // namespace drevan

#pragma once
// `Button_SavefileClick`: copies the selected recording to a file the user chooses.
// An existing target is replaced, and a missing folder made, only after the user
// agreed; the copy itself never leaves a half-written or lost file behind.
#include "platform/Errors.h"

#include <QString>

#include <functional>

class QWidget;

namespace drevan {

struct CopyDialogs {
    // The save dialog; returns the chosen native path, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder, const QString& proposal)> chooseFile;
    // A yes/no question; true for yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& question)> confirm;
    static CopyDialogs standard();
};

void Button_SavefileClick(QWidget* parent, const QString& selectedWavFile, const CopyDialogs& dialogs,
                          const std::function<void(const AppError&)>& reportError);

} // namespace drevan

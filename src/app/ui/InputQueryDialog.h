#pragma once
#include <QString>

class QWidget;

namespace drevan {

// A modal one-line input, laid out in units of the dialog font's average character
// size. Returns true and updates `value` when the user confirms with "Keres".
bool InputQueryDialog(const QString& caption, const QString& prompt, QString& value,
                      QWidget* parent = nullptr);

} // namespace drevan

#pragma once
#include <QString>

namespace drevan {
// The shell's "open" action on a file: opens it in the user's default program.
bool shellOpen(const QString& nativeFilePath);
} // namespace drevan

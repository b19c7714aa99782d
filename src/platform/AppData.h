#pragma once
#include <QString>

namespace drevan {

// The user's local application-data folder with `name` appended, created when missing
// (on Linux the XDG config folder, so $XDG_CONFIG_HOME moves it). Empty on failure.
QString appDataFolder(const QString& name);

// Full path and name of the running program file (argv[0] resolved); set once by main().
QString programFilePath();
void setProgramFilePath(const QString& path);

} // namespace drevan

#pragma once
#include <QString>

namespace drevan {

// The user's local application-data folder with `name` appended, created when missing
// (on Linux the XDG config folder, so $XDG_CONFIG_HOME moves it). Empty on failure.
QString appDataFolder(const QString& name);

// Full path and name of the running program file; set once by main().
QString programFilePath();
void setProgramFilePath(const QString& path);

// The program file as it was started: argv[0] made absolute (looked up in PATH when it
// names no folder) without following symbolic links. A copy started through a link
// under another name is a program of that name, with its own lock and settings file.
QString startedProgramPath(const QString& argv0);

} // namespace drevan

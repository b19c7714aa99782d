#pragma once
// The logic keeps paths in the recorder's Windows form ("\Incall\", "C:\Rec",
// "\\HOST\C\Rec"), exactly as the protocol and the settings file carry them. Only at the
// file-system boundary are they turned into native paths, here.
#include <QString>

namespace drevan::paths {

// Root under which network shares are mounted: $DREVAN_NETWORK_ROOT, else "/mnt/drevan".
// "\\HOST\SHARE\rest" becomes <root>/HOST/SHARE/rest.
QString networkRoot();
void setNetworkRoot(const QString& root);

// Folder a drive letter maps to: $DREVAN_DRIVE_<LETTER> (e.g. DREVAN_DRIVE_C), else
// "/mnt/<letter>" in lower case.
QString driveRoot(QChar letter);
void setDriveRoot(QChar letter, const QString& folder);

// Turns a Windows-form path into a native one. Components that do not exist as written
// are matched without regard to letter case (an exact match wins), because recorder
// folders written on Windows do not care about case.
QString toNative(const QString& windowsPath);

// The file name of a path in either form without its folder: splits at '\', '/' and ':'.
QString fileNameOf(const QString& path);
// The file name without folder and extension.
QString baseFileName(const QString& path);

} // namespace drevan::paths

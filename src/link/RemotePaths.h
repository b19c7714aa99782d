#pragma once
// The server names its folders as they are on its own computer ("C:\Rec"). Seen from
// another computer they are network paths on that host ("\\REC1\C\Rec").
#include "config/PathList.h"

#include <QString>

namespace drevan::link {

// Which section delivered the folders that are to be converted: an access section
// sends six folders, a pathlist section the two data folders.
enum class PathSection { Access, Pathlist };

// "\\" + remoteComputer + "\" + the path without its ':' characters. An empty path, and
// a path that already is a network path, stay as they are.
QString RemotePath(const QString& remoteComputer, const QString& path);

// Turns the folders that `section` has just stored in `remote` into their network form
// when the server runs on another computer, and rebuilds the two recordings folders
// from the converted data folders. Returns whether anything was converted (then the
// caller makes the remote set the active one).
bool ConvertRemotePaths(FPathList& remote, PathSection section, const QString& remoteComputer,
                        bool localMode);

// Decides whether the server runs on this computer. The names are the upper-case host
// names; `peerIsThisMachine` tells whether the server's address is a loopback address
// or one of this machine's own addresses (the connection knows its addresses).
bool LocalMode(const QString& ownComputer, const QString& remoteComputer, bool peerIsThisMachine);

} // namespace drevan::link

#pragma once
// The server's folders and the answer to "getlist", read from the data folders the way
// the recorder's own software reads them:
//   record files (*.dat, any letter case) of master Outcall, master Incall, and, when the
//   slave folder differs from the master folder, slave Outcall and slave Incall; within a
//   folder in name order, compared without regard to case; every non-empty line followed
//   by "," and the file's last-write date (local time) as "yyyy. MM. dd.";
//   then the recordings (*.wav) of master and slave Voicelogs, as full paths.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace drevan::sim {

struct SimFolders {
    QString master;
    QString slave;
    QString program;
    QString system;
    QString lost;
};

// How the server reports its folders: as they are on this machine, or as Windows paths
// ("C:\...") with a chosen folder standing for the root of drive C.
class PathPresenter {
  public:
    enum class Style { Native, Windows };
    PathPresenter() = default;
    PathPresenter(Style style, QString driveRoot);
    Style style() const { return m_style; }
    // Throws AppError when a Windows path is asked for a path outside the drive root.
    QString present(const QString& nativePath) const;
    QString presentFolderEntry(const QString& nativeFolder, const QString& fileName) const;

  private:
    Style m_style = Style::Native;
    QString m_driveRoot = QStringLiteral("/");
};

// `parent`'s child folder `name`, matched without regard to letter case (an exact match
// wins); empty when there is none.
QString findChildFolder(const QString& parent, const QString& name);
// Files of `folder` whose name ends in `suffix` (any case), in name order compared
// without regard to case (ties in exact order, so that the order is always the same).
QStringList filesWithSuffix(const QString& folder, const QString& suffix);
QString formatFileDate(const QString& path);

struct ListReply {
    qsizetype recordCount = 0;
    qsizetype recordingCount = 0;
    QStringList recordLines; // with the date appended; only with keepLines
    QStringList recordings;  // presented full paths; only with keepLines
    QStringList skipped;     // files that could not be read, for the log
    // The framed reply in the 8-bit code page, in pieces to be sent one after the other:
    // a list of a million calls is sent without ever being copied whole.
    QByteArrayList chunks;
    QByteArray joined() const { return chunks.join(); }
};

ListReply buildListReply(const SimFolders& folders, const PathPresenter& presenter, bool keepLines = false);

// A framed reply: "data:", the lines, ":end", each ending in CR LF, in the 8-bit code page.
QByteArray frame(const QStringList& lines);

} // namespace drevan::sim

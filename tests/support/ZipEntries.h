#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

namespace testsupport {

// One member of a zip file as its local header describes it.
struct ZipEntry {
    QString name;
    int method = -1; // 8: deflated
    int flags = -1;  // the general-purpose bit flag
};

// The members of a zip file (its central directory, each entry's local header read where
// the directory points), or an empty list, and a warning, when it is not a zip file this
// reader knows (zip64 directories included).
std::vector<ZipEntry> zipEntries(const QString& path);

// minizip marks the deflate level an entry was packed at in bits 1 and 2 of the flag:
// both set for level 1, neither for zlib's default level.
inline bool deflatedAtLevel1(const ZipEntry& e) {
    return e.method == 8 && (e.flags & 6) == 6;
}

} // namespace testsupport

/*
 * Lists the entries of a zip file. It reads the whole file, finds the end-of-central-directory
 * record, walks the central directory, and checks each entry's local header. Any structure it
 * cannot follow, zip64 included, logs a warning and gives an empty list.
 */
#include "ZipEntries.h"

#include <QDebug>
#include <QFile>

namespace testsupport {
namespace {

quint32 le(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

std::vector<ZipEntry> fail(const QString& path, const char* why) {
    qWarning().noquote() << path << "is not a zip file this test reads:" << why;
    return {};
}

} // namespace

std::vector<ZipEntry> zipEntries(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(path, "not readable");
    const QByteArray b = f.readAll();
    // The record is at least 22 bytes long and may be followed by a comment, so the scan starts 22
    // bytes before the end and moves back.
    qsizetype end = b.size() - 22;
    while (end >= 0 && le(b, end, 4) != 0x06054b50)
        --end;
    if (end < 0) return fail(path, "no end of central directory");
    // In this record, offset 10 holds the total entry count and offset 16 the start of the central
    // directory.
    const quint32 count = le(b, end + 10, 2);
    qsizetype at = le(b, end + 16, 4);
    if (at == 0xffffffff) return fail(path, "a zip64 directory");
    std::vector<ZipEntry> entries;
    for (quint32 i = 0; i < count; ++i) {
        // 46 is the fixed size of a central directory header before its variable parts.
        if (at + 46 > b.size() || le(b, at, 4) != 0x02014b50) return fail(path, "a broken central directory");
        const qsizetype nameLength = le(b, at + 28, 2);
        const qsizetype local = le(b, at + 42, 4);
        if (local == 0xffffffff) return fail(path, "a zip64 entry");
        if (local + 30 > b.size() || le(b, local, 4) != 0x04034b50)
            return fail(path, "a broken local header");
        // Offsets 8 and 6 of the local header are the compression method and the general-purpose
        // flags.
        entries.push_back({QString::fromUtf8(b.mid(at + 46, nameLength)), int(le(b, local + 8, 2)),
                           int(le(b, local + 6, 2))});
        // The next header follows this one's name, its extra field (length at offset 30) and its
        // comment (length at offset 32).
        at += 46 + nameLength + le(b, at + 30, 2) + le(b, at + 32, 2);
    }
    return entries;
}

} // namespace testsupport

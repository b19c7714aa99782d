#pragma once
// The program's settings file: "[Section]" header lines, each followed by "Key=Value"
// lines. Section and key names are matched without regard to letter case; blanks and
// control characters around names and values are dropped on reading. Sections and keys
// that the program does not know are kept, comment lines (';') are not: writing
// rewrites the whole file. A section header seen twice continues the first section;
// of two equal keys in a section the first one counts.
//
// On disk every line ends in CR LF and every section is followed by one empty line.
// The file is written in the ANSI code page when every character fits, otherwise
// wholly in UTF-8 with a byte-order mark; on reading, a byte-order mark picks the
// encoding and its absence means the ANSI code page.
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace drevan {

class IniFile {
  public:
    enum class LoadStatus {
        Missing, // no such file: every read gives its default
        Loaded   // read, as far as it made sense
    };

    // Larger files are not settings files; they are not read.
    static constexpr qint64 MaxFileBytes = qint64(16) << 20;

    // Reads only a regular file (a link to one is followed) of at most MaxFileBytes. A
    // file that exists but cannot be read is a failure that says why; the object then
    // stays empty.
    Result<LoadStatus> load(const QString& path);
    // Replaces the content with what `bytes` holds. Never fails: lines that make no
    // sense (no '=', no section yet, empty name) are skipped.
    void parse(QByteArrayView bytes);
    QByteArray serialize() const;
    // Atomic: the bytes go to a temporary file in the same folder, which then replaces
    // `path`. On failure the old file is left as it was and the failure says why. Only a
    // regular file is replaced (a link to one is followed); a new file is made readable
    // by its owner only.
    Status save(const QString& path) const;

    void clear() { m_sections.clear(); }
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // A key that is present gives its value, even an empty one; a missing key gives
    // `def`.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal with an optional sign (or "0x" hex). Anything from -2^31 to 2^32-1 is
    // taken as the same 32 bits, so a mask written signed reads back unchanged. Not a
    // number, or out of that range: `def`.
    qint32 readInteger(const QString& section, const QString& key, qint32 def) const;
    // Any integer other than 0 is true; not a number gives `def`.
    bool readBool(const QString& section, const QString& key, bool def) const;

    // A new section goes at the end of the file, a new key at the end of its section;
    // an existing key is replaced in place. A line break inside a value would split
    // the line, so CR and LF are written as blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    void writeBool(const QString& section, const QString& key, bool value);

  private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    const Entry* findEntry(const QString& section, const QString& key) const;

    QList<Section> m_sections;
};

} // namespace drevan

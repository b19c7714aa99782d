/*
 * Reads, edits and writes the settings file, held as an ordered list of sections, each an ordered
 * list of key/value entries. load reads the file through the regular-file reader and hands the
 * bytes to parse, which rebuilds the list; serialize turns the list back into CR LF text, and save
 * writes it through the file replacer. Every lookup goes through findSection and findEntry, which
 * scan in order and match names without regard to letter case, so the first of two equal names
 * wins. The typed reads rest on readString and readInteger, and every write ends in writeString.
 */
#include "config/IniFile.h"

#include "platform/Codec.h"
#include "platform/SafeFile.h"

#include <QHash>

namespace drevan {
namespace {

// Blanks and control characters, the way the settings file has always been trimmed.
QStringView trimmed(QStringView s) {
    // Code units up to 0x20 count as blank, so tab, CR, LF and the other control characters are
    // trimmed along with the space; an all-blank string gives an empty view.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every written value passes through here, so no value spans two lines: "a\r\nb" becomes "a  b".
QString oneLine(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

Result<IniFile::LoadStatus> IniFile::load(const QString& path) {
    clear();
    const Result<QByteArray> r = files::readRegularFile(path, MaxFileBytes);
    // A missing file is no failure: the object stays empty, since clear ran first, and every read
    // gives its default.
    if (!r && r.failure().cause == Failure::Cause::Missing) return LoadStatus::Missing;
    // Any other read failure comes back as FileOpen with the reader's message, and the object
    // stays empty here too.
    if (!r) return Failure{r.error(), AppError::Kind::FileOpen};
    parse(r.value());
    return LoadStatus::Loaded;
}

void IniFile::parse(QByteArrayView bytes) {
    clear();
    QString text = codec::decodeWithBom(bytes);
    // A second mark (a file saved twice by an editor that adds one) would otherwise
    // hide the first section header.
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar(0xFEFF))
        ++marks;
    const QStringView all = QStringView(text).sliced(marks);

    // Every header looks its name up: by a table, so that a file of many sections is read
    // in time linear in its length.
    QHash<QString, qsizetype> byName;
    qsizetype current = -1;
    qsizetype pos = 0;
    // The <= lets a text ending in a line break give one more, empty, line, which is skipped like
    // any other.
    while (pos <= all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = trimmed(all.sliced(pos, end - pos));
        // CR LF counts as one break, but a lone CR or LF also ends a line, so "a\r\rb" holds an
        // empty line between "a" and "b".
        if (end < all.size() && all[end] == QLatin1Char('\r') && end + 1 < all.size() &&
            all[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        if (line.isEmpty() || line.front() == QLatin1Char(';')) continue;
        if (line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']') && line.size() >= 2) {
            const QString name = trimmed(line.sliced(1, line.size() - 2)).toString();
            // Duplicate headers are matched by case-folded name, so "[Main]" after "[MAIN]"
            // continues the first section and keeps its first spelling.
            const QString folded = name.toCaseFolded();
            const auto known = byName.constFind(folded);
            if (known != byName.constEnd()) {
                current = *known;
            } else {
                current = m_sections.size();
                byName.insert(folded, current);
                m_sections.append(Section{name, {}});
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any header, or without '=', are dropped. The key ends at the first '=', so
        // "a=b=c" gives key "a" and value "b=c".
        if (current < 0 || eq < 0) continue;
        const QString key = trimmed(line.first(eq)).toString();
        if (key.isEmpty()) continue;
        m_sections[current].entries.append(Entry{key, trimmed(line.sliced(eq + 1)).toString()});
    }
}

QByteArray IniFile::serialize() const {
    QString text;
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        // Each section is followed by one empty line, the last one included.
        text += QLatin1String("\r\n");
    }
    // toAnsi reports through `ansi` whether every character fit the code page. Otherwise the whole
    // text is written as UTF-8 after the three-byte mark, which the decoding in parse picks up on
    // reading.
    bool ansi = false;
    QByteArray out = codec::toAnsi(text, &ansi);
    if (ansi) return out;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

Status IniFile::save(const QString& path) const {
    // Settings hold a user's last password: a new file is its owner's alone.
    return files::replaceFile(path, serialize(), files::Privacy::OwnerOnly);
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : m_sections)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    for (const Entry& e : s->entries)
        if (sameName(e.key, key)) return &e;
    return nullptr;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Entry* e = findEntry(section, key);
    return e ? e->value : def;
}

qint32 IniFile::readInteger(const QString& section, const QString& key, qint32 def) const {
    const Entry* e = findEntry(section, key);
    if (!e) return def;
    QStringView text = trimmed(e->value);
    bool ok = false;
    qint64 v = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    QStringView digits = (negative || text.startsWith(QLatin1Char('+'))) ? text.sliced(1) : text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Only bare digits after the prefix; the number parser would take another sign.
        const QStringView hex = digits.sliced(2);
        // Requiring a letter or digit first stops toLongLong from taking a sign or a blank after
        // the prefix, so "0x-5" gives `def` while "-0x10" gives -16.
        if (!hex.isEmpty() && hex.front().isLetterOrNumber()) v = hex.toLongLong(&ok, 16);
    } else if (!digits.isEmpty() && digits.front().isDigit()) {
        v = digits.toLongLong(&ok, 10);
    }
    // Text that is no number, and a value beyond 64 bits (toLongLong then fails), both give `def`.
    if (!ok) return def;
    if (negative) v = -v;
    // Both the signed and the unsigned spelling of 32 bits pass. "4294967295" and "-1" both give
    // the bits 0xFFFFFFFF, read back as -1, while "4294967296" gives `def`.
    if (v < -qint64(0x80000000LL) || v > qint64(0xFFFFFFFFLL)) return def;
    return qint32(quint32(v));
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // The default travels as 1 or 0, so a missing key or a non-number gives `def`, and values such
    // as "2" or "-1" read as true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (!s) {
        // A new section takes the caller's spelling and goes at the end; `s` points into
        // m_sections, which is not changed again before `s` is used.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry& e : s->entries) {
        if (sameName(e.key, key)) {
            // The key takes the caller's spelling, so writing "port" over "PORT" renames it in
            // place.
            e.key = key;
            e.value = oneLine(value);
            return;
        }
    }
    s->entries.append(Entry{key, oneLine(value)});
}

void IniFile::writeInteger(const QString& section, const QString& key, qint32 value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace drevan

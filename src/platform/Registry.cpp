/*
 * Holds one ini-style store file in memory as key sections of text or 32-bit values. load reads
 * the file and hands it to parse, which fills the maps through createKey, writeString and
 * writeDword. Lookups therefore match keys and value names without regard to case. The spelling
 * first given for a key, and the one last given for a value name, is kept for save. Reads report a
 * value of the other type as a Registry failure, and save writes every key and value back in one
 * file replacement.
 */
#include "platform/Registry.h"

#include "platform/AppData.h"
#include "platform/Errors.h"
#include "platform/SafeFile.h"

namespace drevan {

namespace {

Failure wrongType(const QString& name) {
    return Failure{QStringLiteral("Invalid data type for '%1'").arg(name), AppError::Kind::Registry};
}

} // namespace

RegistryFile::RegistryFile(QString filePath) : m_path(std::move(filePath)) {}

QString RegistryFile::machineFilePath() {
    const QByteArray env = qgetenv("DREVAN_REGISTRY_MACHINE");
    return env.isEmpty() ? QStringLiteral("/etc/ZEMKO/registry.ini") : QString::fromLocal8Bit(env);
}

QString RegistryFile::userFilePath() {
    const QByteArray env = qgetenv("DREVAN_REGISTRY_USER");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    const QString folder = appDataFolder(QStringLiteral("ZEMKO"));
    return (folder.isEmpty() ? QStringLiteral(".") : folder) + QStringLiteral("/registry.ini");
}

Status RegistryFile::load() {
    // Cleared before reading, so a missing file leaves an empty store rather than the previous
    // content.
    m_keys.clear();
    m_keyNames.clear();
    m_valueNames.clear();
    const Result<QByteArray> read = files::readRegularFile(m_path, MaxFileBytes);
    // A missing file is an empty store; any other read failure is passed on.
    if (!read && read.failure().cause == Failure::Cause::Missing) return {};
    if (!read) return Failure{read.error()};
    parse(read.value());
    return {};
}

void RegistryFile::parse(QByteArrayView all) {
    m_keys.clear();
    m_keyNames.clear();
    m_valueNames.clear();
    QString key;
    // The `<=` lets a last line without a trailing newline be read; at the very end the slice is
    // empty and is skipped.
    for (qsizetype pos = 0; pos <= all.size();) {
        qsizetype end = all.indexOf('\n', pos);
        if (end < 0) end = all.size();
        const QString line = QString::fromUtf8(all.sliced(pos, end - pos)).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The trimmed section name applies to the following lines until the next section.
            key = line.mid(1, line.size() - 2).trimmed();
            createKey(key);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any section, or with nothing before '=', are skipped.
        if (eq <= 0 || key.isEmpty()) continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (value.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // Hex after the prefix: "dword:0000000a" gives 10. Text that is not hex or exceeds 32
            // bits makes toUInt fail, and the line is dropped.
            const quint32 v = value.mid(6).toUInt(&ok, 16);
            if (ok) writeDword(key, name, v);
        } else {
            writeString(key, name, value);
        }
    }
}

bool RegistryFile::keyExists(const QString& key) const {
    return m_keys.contains(norm(key));
}

Result<std::optional<QString>> RegistryFile::readString(const QString& key, const QString& name) const {
    const auto k = m_keys.constFind(norm(key));
    // A missing key or value is an empty optional, not a failure.
    if (k == m_keys.constEnd()) return std::optional<QString>();
    const auto v = k->constFind(norm(name));
    if (v == k->constEnd()) return std::optional<QString>();
    if (v->isDword) return wrongType(name);
    return std::optional<QString>(v->text);
}

Result<std::optional<quint32>> RegistryFile::readDword(const QString& key, const QString& name) const {
    const auto k = m_keys.constFind(norm(key));
    if (k == m_keys.constEnd()) return std::optional<quint32>();
    const auto v = k->constFind(norm(name));
    if (v == k->constEnd()) return std::optional<quint32>();
    if (!v->isDword) return wrongType(name);
    return std::optional<quint32>(v->dword);
}

void RegistryFile::createKey(const QString& key) {
    const QString k = norm(key);
    // An existing key keeps the spelling it was first created with.
    if (!m_keys.contains(k)) {
        m_keys.insert(k, {});
        m_keyNames.insert(k, key);
    }
}

void RegistryFile::writeString(const QString& key, const QString& name, const QString& value) {
    createKey(key);
    Entry e;
    e.text = value;
    // Replaces any earlier value of the same name, whatever its type was.
    m_keys[norm(key)].insert(norm(name), e);
    m_valueNames[norm(key)].insert(norm(name), name);
}

void RegistryFile::writeDword(const QString& key, const QString& name, quint32 value) {
    createKey(key);
    Entry e;
    e.isDword = true;
    e.dword = value;
    m_keys[norm(key)].insert(norm(name), e);
    m_valueNames[norm(key)].insert(norm(name), name);
}

Status RegistryFile::save() const {
    QByteArray out;
    // QMap iterates in sorted lower-case order, so the file comes out sorted by key and name
    // rather than in the order it was read.
    for (auto k = m_keys.constBegin(); k != m_keys.constEnd(); ++k) {
        out += '[' + m_keyNames.value(k.key()).toUtf8() + "]\n";
        const auto names = m_valueNames.value(k.key());
        for (auto v = k->constBegin(); v != k->constEnd(); ++v) {
            // Dwords are written as eight zero-padded hex digits (10 becomes "dword:0000000a"),
            // which parse reads back.
            QString text =
                v->isDword ? QStringLiteral("dword:%1").arg(v->dword, 8, 16, QLatin1Char('0')) : v->text;
            // A line break would split the value; keep the store line-based.
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            out += names.value(v.key()).toUtf8() + '=' + text.toUtf8() + '\n';
        }
        // The blank line between sections is skipped again by parse.
        out += '\n';
    }
    // The user's own values: a new file is readable by its owner only.
    return files::replaceFile(m_path, out, files::Privacy::OwnerOnly);
}

} // namespace drevan

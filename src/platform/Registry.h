#pragma once
// Stand-in for the HKEY_LOCAL_MACHINE registry. Each store is a UTF-8 ini-style file
// whose sections are key paths ("[\Software\DrevanMaster]") and whose lines are
// values: `Name=text` for text values, `Name=dword:0000000a` for 32-bit values.
//  - the machine store (installation key of a local recorder) is read from
//    $DREVAN_REGISTRY_MACHINE, else /etc/ZEMKO/registry.ini;
//  - the user store (export settings) lives in $DREVAN_REGISTRY_USER, else
//    <settings folder>/registry.ini.
#include "platform/Result.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace drevan {

class RegistryFile {
  public:
    explicit RegistryFile(QString filePath);

    static QString machineFilePath();
    static QString userFilePath();

    const QString& filePath() const { return m_path; }
    // A larger file is no registry stand-in; it is not read.
    static constexpr qint64 MaxFileBytes = qint64(16) << 20;
    // A failure when the file exists but cannot be read (or is no regular file, or is
    // too large: the failure says which); a missing file is an empty store.
    Status load();
    // Replaces the content with what `bytes` hold: "[key path]" lines, each followed by
    // "name=text" or "name=dword:<hex>" lines; anything else is skipped.
    void parse(QByteArrayView bytes);

    bool keyExists(const QString& key) const;
    // Missing value: std::nullopt. A value of the other type is a failure of kind
    // Registry that names it.
    Result<std::optional<QString>> readString(const QString& key, const QString& name) const;
    Result<std::optional<quint32>> readDword(const QString& key, const QString& name) const;

    void createKey(const QString& key);
    void writeString(const QString& key, const QString& name, const QString& value);
    void writeDword(const QString& key, const QString& name, quint32 value);

    // Atomic replace of the file; on failure the old file stays and the failure says why.
    Status save() const;

  private:
    struct Entry {
        bool isDword = false;
        QString text;
        quint32 dword = 0;
    };
    using Key = QMap<QString, Entry>; // value names, lower case -> entry
    static QString norm(const QString& s) { return s.toLower(); }
    QString m_path;
    QMap<QString, Key> m_keys;         // key path, lower case -> values
    QMap<QString, QString> m_keyNames; // lower case -> as written
    QMap<QString, QMap<QString, QString>> m_valueNames;
};

} // namespace drevan

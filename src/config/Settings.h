#pragma once
// What the program remembers between runs, in the settings file
// "<local application data>/ZEMKO/<program file name>.ini":
//   [Data] HostName, Port   [Path] PgmP, SysP, MstP, SlvP, Book, Lost
//   [User] LastUser, Name, Access, Auto
// The file is read once at the first showing and written once at close.
//
// The last password is held plain in memory only. On disk "LastUser" holds it
// enciphered (credentials/Cipher.h), and it is deciphered on reading, so both the
// login pre-fill and the automatic login get the plain text back. A value the older
// client wrote in the clear is read as it stands when it can be sent
// (credentials/StoredPassword.h) and is enciphered at the next save; a password that
// could not be sent is never stored.
//
// Pass phrase of that cipher: not built in for good. cipherPassPhrase() takes, first
// found: the environment variable DREVAN_CIPHER_PASSPHRASE, the key "PassPhrase" of
// section "User" in the settings file, then the long-standing text
// "Rivo583TanPelQuimbert". The program never writes "PassPhrase" itself; a key the
// administrator adds survives every rewrite like any other unknown key, so files
// without it keep the usual key order.
#include "config/IniFile.h"
#include "config/PathList.h"
#include "platform/Errors.h"

#include <QString>

namespace drevan {

inline constexpr const char* kDefaultCipherPassPhrase = "Rivo583TanPelQuimbert";
QString cipherPassPhrase(const IniFile* settingsFile = nullptr);

// `name` below the user's local application-data folder, created when missing; empty
// when there is no such folder or it cannot be created.
QString AppDataFolder(const QString& name);
// "<AppDataFolder("ZEMKO")>/<program file name, extension replaced by .ini>", or,
// without that folder, the program file's own path with ".ini", so a copy of the
// program under another name keeps settings of its own.
QString SettingsFileName();
// The extension rule on its own: the text after the last '.' of the file name (if any)
// becomes "ini".
QString replaceExtensionWithIni(const QString& path);

struct Settings {
    QString hostName = QStringLiteral("localhost");
    QString port = QStringLiteral("telnet");
    QString currentUser;
    QString currentPwd; // plain; see the header comment
    quint32 userAccess = 0;
    bool autoLogin = false;
    // The six stored folders, with the recordings folders derived from the data folders.
    FPathList stored;
    // Limits of one server reply ("MaxReplyBytes", "MaxReplyLines" of section "Data");
    // 0, the value when the key is missing or no positive number, means the framer's
    // defaults. Like "PassPhrase", set by an administrator and never written here.
    qint64 maxReplyBytes = 0;
    qint64 maxReplyLines = 0;
};

class SettingsFile {
  public:
    explicit SettingsFile(QString fileName) : m_fileName(std::move(fileName)) {}
    const QString& fileName() const { return m_fileName; }

    // Reads host, port, user name, last password, access, automatic login and the six
    // folders, in that order; anything missing or unusable keeps its default. An
    // unreadable file gives the defaults and a failure of kind FileOpen to report; such
    // a file is then left alone by save().
    Result<IniFile::LoadStatus> load(Settings& out);

    // Re-reads the file, so that keys written by others survive, then writes host,
    // port, the six folders of `paths`, the enciphered password, user name, access and
    // automatic login, in that order, and replaces the file atomically.
    // LeftAlone, without touching the file, when load() found it unreadable. A failure
    // of kind FileOpen when the file cannot be read now, FileCreate when it cannot be
    // written; the old file then stays whole.
    enum class Saved { Written, LeftAlone };
    Result<Saved> save(const Settings& settings, const FPathList& paths);

  private:
    QString m_fileName;
    bool m_leaveAlone = false;
};

} // namespace drevan

/*
 * Locates the settings file, reads it into Settings at start and writes it back at close. load()
 * and save() share m_leaveAlone: when load() could not read the file, save() returns without
 * touching it, so an unreadable file is never replaced by defaults. save() re-reads the file and
 * writes only its own keys over it, so keys it never writes, such as PassPhrase or the reply
 * limits, survive. The cipher pass phrase is taken from the same file that is being read or
 * written.
 */
#include "config/Settings.h"

#include "credentials/StoredPassword.h"
#include "platform/AppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace drevan {
namespace {

const QString kData = QStringLiteral("Data");
const QString kPath = QStringLiteral("Path");
const QString kUser = QStringLiteral("User");

Failure cannotOpen(const QString& fileName, const QString& cause) {
    return Failure{
        QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), cause),
        AppError::Kind::FileOpen};
}

} // namespace

QString cipherPassPhrase(const IniFile* settingsFile) {
    // Checked first, so it overrides any PassPhrase key in the file.
    const QString env = qEnvironmentVariable("DREVAN_CIPHER_PASSPHRASE");
    if (!env.isEmpty()) return env;
    if (settingsFile) {
        const QString fromFile = settingsFile->readString(kUser, QStringLiteral("PassPhrase"));
        if (!fromFile.isEmpty()) return fromFile;
    }
    return QString::fromLatin1(kDefaultCipherPassPhrase);
}

QString AppDataFolder(const QString& name) {
    return appDataFolder(name);
}

QString replaceExtensionWithIni(const QString& path) {
    // Whichever separator comes last; lastIndexOf gives -1 when there is none, so a bare file name
    // has slash -1.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator: "C:\a.b\prog" becomes "C:\a.b\prog.ini", while
    // "prog.exe" becomes "prog.ini".
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".ini");
}

QString SettingsFileName() {
    const QString program = programFilePath();
    const QString folder = AppDataFolder(QStringLiteral("ZEMKO"));
    // Without an application-data folder the settings file sits beside the program.
    if (folder.isEmpty()) return replaceExtensionWithIni(QFileInfo(program).absoluteFilePath());
    return QDir(folder).filePath(replaceExtensionWithIni(QFileInfo(program).fileName()));
}

Result<IniFile::LoadStatus> SettingsFile::load(Settings& out) {
    // Cleared first, so an unreadable file leaves `out` holding the defaults.
    out = Settings{};
    IniFile ini;
    const Result<IniFile::LoadStatus> status = ini.load(m_fileName);
    // Set again on each load, so a later successful load lets save() write once more.
    m_leaveAlone = !status;
    if (m_leaveAlone) return cannotOpen(m_fileName, status.error());

    out.hostName = ini.readString(kData, QStringLiteral("HostName"), out.hostName);
    out.port = ini.readString(kData, QStringLiteral("Port"), out.port);
    out.currentUser = ini.readString(kUser, QStringLiteral("Name"));
    // The phrase comes from this same file, so a PassPhrase key in it governs both this reading
    // and the later save.
    out.currentPwd = credentials::readStoredPassword(cipherPassPhrase(&ini),
                                                     ini.readString(kUser, QStringLiteral("LastUser")));
    // save() writes the value as qint32; the cast here turns it back into the unsigned field.
    out.userAccess = quint32(ini.readInteger(kUser, QStringLiteral("Access"), 0));
    out.autoLogin = ini.readBool(kUser, QStringLiteral("Auto"), false);
    out.stored.ProgPath = ini.readString(kPath, QStringLiteral("PgmP"));
    out.stored.SystemDir = ini.readString(kPath, QStringLiteral("SysP"));
    out.stored.PathMaster = ini.readString(kPath, QStringLiteral("MstP"));
    out.stored.PathSlave = ini.readString(kPath, QStringLiteral("SlvP"));
    out.stored.TBookPath = ini.readString(kPath, QStringLiteral("Book"));
    out.stored.LostCalls = ini.readString(kPath, QStringLiteral("Lost"));
    // Only a whole positive number counts: " 512 " gives 512, while "0", "-5" or "1k" give 0,
    // meaning the framer's default.
    auto positive = [&](const char* key) {
        bool ok = false;
        const qint64 v = ini.readString(kData, QString::fromLatin1(key)).trimmed().toLongLong(&ok);
        return ok && v > 0 ? v : 0;
    };
    out.maxReplyBytes = positive("MaxReplyBytes");
    out.maxReplyLines = positive("MaxReplyLines");
    // Off-line work from the stored set needs the recordings folders too.
    out.stored.deriveRecordPaths();
    return status;
}

Result<SettingsFile::Saved> SettingsFile::save(const Settings& s, const FPathList& paths) {
    // Neither re-read nor written: a file that was unreadable at start stays exactly as found.
    if (m_leaveAlone) return Saved::LeftAlone;
    IniFile ini;
    // Read again rather than reusing what load() saw, so keys others changed or added since start
    // are kept.
    if (const auto read = ini.load(m_fileName); !read) return cannotOpen(m_fileName, read.error());

    ini.writeString(kData, QStringLiteral("HostName"), s.hostName);
    ini.writeString(kData, QStringLiteral("Port"), s.port);
    ini.writeString(kPath, QStringLiteral("PgmP"), paths.ProgPath);
    ini.writeString(kPath, QStringLiteral("SysP"), paths.SystemDir);
    ini.writeString(kPath, QStringLiteral("MstP"), paths.PathMaster);
    ini.writeString(kPath, QStringLiteral("SlvP"), paths.PathSlave);
    ini.writeString(kPath, QStringLiteral("Book"), paths.TBookPath);
    ini.writeString(kPath, QStringLiteral("Lost"), paths.LostCalls);
    // A password that cannot be sent is stored as empty, which clears the value stored before.
    ini.writeString(kUser, QStringLiteral("LastUser"),
                    credentials::storedValueOf(cipherPassPhrase(&ini), s.currentPwd));
    ini.writeString(kUser, QStringLiteral("Name"), s.currentUser);
    ini.writeInteger(kUser, QStringLiteral("Access"), qint32(s.userAccess));
    ini.writeBool(kUser, QStringLiteral("Auto"), s.autoLogin);

    if (const Status written = ini.save(m_fileName); !written)
        return Failure{QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(m_fileName), written.error()),
                       AppError::Kind::FileCreate};
    return Saved::Written;
}

} // namespace drevan

// `drevan-cli profile`: writes a settings file the way the client writes it at close,
// so that a demo or test profile can be prepared without starting the window.
#include "CliCommand.h"
#include "common/CommandOptions.h"
#include "config/Settings.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace {

// The first line of a file or of standard input, without its line break. A password is
// short: more than a line's worth is not read.
std::optional<QString> readPassword(const QString& source, QTextStream& err) {
    // The same cap applies to standard input and to a file.
    constexpr qint64 maxBytes = 64 * 1024;
    QByteArray bytes;
    // A source of "-" means standard input.
    if (source == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err << "drevan-cli profile: cannot read standard input\n";
            return std::nullopt;
        }
        // Reads up to the first line break or the cap, whichever comes first.
        bytes = in.readLine(maxBytes);
    } else {
        const drevan::Result<QByteArray> r = drevan::files::readRegularFile(source, maxBytes);
        if (!r) {
            err << "drevan-cli profile: password file " << source << ": " << r.error() << "\n";
            return std::nullopt;
        }
        bytes = r.value();
    }
    // Keeps what comes before the first LF, then drops one trailing CR, so "pw1\r\n" gives "pw1".
    // With no line break the whole read is kept.
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0) bytes.truncate(end);
    if (bytes.endsWith('\r')) bytes.chop(1);
    // The bytes are taken as UTF-8.
    return QString::fromUtf8(bytes);
}

// Builds a Settings and an FPathList from the options and saves them through SettingsFile. Without
// a folder option, its path is whatever the option parser gives when the option is unset.
int runProfile(const QStringList& args) {
    drevan::tools::CommandOptions p(QStringLiteral("drevan-cli profile"),
                                    QStringLiteral("Write a settings file for drevan-lister."));
    const auto fileOpt =
        p.add(QStringLiteral("settings"), QStringLiteral("Settings file to write."), QStringLiteral("FILE"));
    // Defaults: host "localhost", port "telnet".
    const auto hostOpt = p.add(QStringLiteral("host"), QStringLiteral("Server host name."),
                               QStringLiteral("HOST"), QStringLiteral("localhost"));
    const auto portOpt = p.add(QStringLiteral("port"), QStringLiteral("Server port or service."),
                               QStringLiteral("PORT"), QStringLiteral("telnet"));
    const auto masterOpt =
        p.add(QStringLiteral("master"), QStringLiteral("Master data folder."), QStringLiteral("DIR"));
    const auto slaveOpt =
        p.add(QStringLiteral("slave"), QStringLiteral("Slave data folder."), QStringLiteral("DIR"));
    const auto systemOpt =
        p.add(QStringLiteral("system"), QStringLiteral("System folder."), QStringLiteral("DIR"));
    const auto bookOpt =
        p.add(QStringLiteral("book"), QStringLiteral("Phone-book folder."), QStringLiteral("DIR"));
    const auto lostOpt =
        p.add(QStringLiteral("lost"), QStringLiteral("Lost-calls folder."), QStringLiteral("DIR"));
    const auto userOpt =
        p.add(QStringLiteral("user"), QStringLiteral("Last user name."), QStringLiteral("NAME"));
    const auto pwdOpt =
        p.add(QStringLiteral("password"),
              QStringLiteral("Last password (stored enciphered). Every user of the machine can read a "
                             "command line: prefer --password-file."),
              QStringLiteral("PW"));
    const auto pwdFileOpt = p.add(QStringLiteral("password-file"),
                                  QStringLiteral("Read the last password from the first line of FILE "
                                                 "('-': standard input)."),
                                  QStringLiteral("FILE"));
    // The mask defaults to "0".
    const auto accessOpt = p.add(QStringLiteral("access"), QStringLiteral("Access mask."),
                                 QStringLiteral("MASK"), QStringLiteral("0"));
    const auto autoOpt = p.add(QStringLiteral("auto"), QStringLiteral("Log in automatically at start."));
    if (const auto done = p.parse(args)) return *done;
    QTextStream err(stderr);
    // All input comes from options, so any positional argument is refused.
    if (!p.positional().isEmpty())
        return p.fail(QStringLiteral("unexpected argument: %1").arg(p.positional().first()));
    if (!p.isSet(fileOpt)) return p.fail(QStringLiteral("--settings FILE is required"));
    drevan::Settings s;
    s.hostName = p.value(hostOpt);
    s.port = p.value(portOpt);
    s.currentUser = p.value(userOpt);
    // Checked before any password is read, so standard input is not consumed on a refused run.
    if (p.isSet(pwdOpt) && p.isSet(pwdFileOpt))
        return p.fail(QStringLiteral("--password and --password-file exclude each other"));
    s.currentPwd = p.value(pwdOpt);
    // A password read from a file or standard input replaces the --password value set just above.
    if (p.isSet(pwdFileOpt)) {
        const std::optional<QString> pwd = readPassword(p.value(pwdFileOpt), err);
        if (!pwd) return 1;
        s.currentPwd = *pwd;
    }
    bool ok = false;
    // Base 0 accepts hex with "0x" as well as decimal.
    s.userAccess = quint32(p.value(accessOpt).toLongLong(&ok, 0));
    if (!ok) return p.fail(QStringLiteral("--access must be a number"));
    s.autoLogin = p.isSet(autoOpt);
    drevan::FPathList paths;
    paths.PathMaster = p.value(masterOpt);
    paths.PathSlave = p.value(slaveOpt);
    paths.SystemDir = p.value(systemOpt);
    paths.TBookPath = p.value(bookOpt);
    paths.LostCalls = p.value(lostOpt);
    // Creates the settings file's folder first, so that save() has somewhere to write.
    QDir().mkpath(QFileInfo(p.value(fileOpt)).absolutePath());
    drevan::SettingsFile file(p.value(fileOpt));
    drevan::Settings ignored;
    // Only so that an unreadable file is left alone, as the client leaves it; save() says so.
    (void)file.load(ignored);
    // The result is either an error or a Saved state. LeftAlone means the existing file was not
    // touched, which is reported and gives exit code 1.
    const auto saved = file.save(s, paths);
    if (!saved) {
        err << "drevan-cli profile: " << saved.error() << "\n";
        return 1;
    }
    if (saved.value() == drevan::SettingsFile::Saved::LeftAlone) {
        err << "drevan-cli profile: the existing settings file cannot be read; left alone\n";
        return 1;
    }
    return 0;
}

} // namespace

// Registers the command with its one-line usage.
DREVAN_CLI_COMMAND(profile, "profile --settings FILE [options]  write a settings file (see profile --help)",
                   runProfile);

// `drevan-cli profile`: writes a settings file the way the client writes it at close,
// so that a demo or test profile can be prepared without starting the window.
#include "CliCommand.h"
#include "config/Settings.h"
#include "platform/SafeFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace {

// The first line of a file or of standard input, without its line break. A password is
// short: more than a line's worth is not read.
std::optional<QString> readPassword(const QString& source, QTextStream& err) {
    constexpr qint64 maxBytes = 64 * 1024;
    QByteArray bytes;
    if (source == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err << "drevan-cli profile: cannot read standard input\n";
            return std::nullopt;
        }
        bytes = in.readLine(maxBytes);
    } else {
        const drevan::files::ReadResult r = drevan::files::readRegularFile(source, maxBytes);
        if (!r.ok()) {
            err << "drevan-cli profile: password file " << source << ": "
                << (r.error.isEmpty() ? QStringLiteral("no such file") : r.error) << "\n";
            return std::nullopt;
        }
        bytes = r.bytes;
    }
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0) bytes.truncate(end);
    if (bytes.endsWith('\r')) bytes.chop(1);
    return QString::fromUtf8(bytes);
}

int runProfile(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Write a settings file for drevan-lister."));
    const QCommandLineOption fileOpt(QStringLiteral("settings"), QStringLiteral("Settings file to write."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Server host name."),
                                     QStringLiteral("HOST"), QStringLiteral("localhost"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Server port or service."),
                                     QStringLiteral("PORT"), QStringLiteral("telnet"));
    const QCommandLineOption masterOpt(QStringLiteral("master"), QStringLiteral("Master data folder."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption slaveOpt(QStringLiteral("slave"), QStringLiteral("Slave data folder."),
                                      QStringLiteral("DIR"));
    const QCommandLineOption systemOpt(QStringLiteral("system"), QStringLiteral("System folder."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption bookOpt(QStringLiteral("book"), QStringLiteral("Phone-book folder."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption lostOpt(QStringLiteral("lost"), QStringLiteral("Lost-calls folder."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Last user name."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption pwdOpt(
        QStringLiteral("password"),
        QStringLiteral(
            "Last password (stored enciphered). Every user of the machine can read a command line: "
            "prefer --password-file."),
        QStringLiteral("PW"));
    const QCommandLineOption pwdFileOpt(QStringLiteral("password-file"),
                                        QStringLiteral("Read the last password from the first line of FILE "
                                                       "('-': standard input)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption accessOpt(QStringLiteral("access"), QStringLiteral("Access mask."),
                                       QStringLiteral("MASK"), QStringLiteral("0"));
    const QCommandLineOption autoOpt(QStringLiteral("auto"),
                                     QStringLiteral("Log in automatically at start."));
    p.addOptions({fileOpt, hostOpt, portOpt, masterOpt, slaveOpt, systemOpt, bookOpt, lostOpt, userOpt,
                  pwdOpt, pwdFileOpt, accessOpt, autoOpt});
    p.addHelpOption();
    QStringList argv = args;
    argv.prepend(QStringLiteral("drevan-cli profile"));
    QTextStream err(stderr);
    if (!p.parse(argv)) {
        err << p.errorText() << "\n";
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }
    if (!p.isSet(fileOpt)) {
        err << "drevan-cli profile: --settings FILE is required\n";
        return 2;
    }
    drevan::Settings s;
    s.hostName = p.value(hostOpt);
    s.port = p.value(portOpt);
    s.currentUser = p.value(userOpt);
    if (p.isSet(pwdOpt) && p.isSet(pwdFileOpt)) {
        err << "drevan-cli profile: --password and --password-file exclude each other\n";
        return 2;
    }
    s.currentPwd = p.value(pwdOpt);
    if (p.isSet(pwdFileOpt)) {
        const std::optional<QString> pwd = readPassword(p.value(pwdFileOpt), err);
        if (!pwd) return 1;
        s.currentPwd = *pwd;
    }
    bool ok = false;
    s.userAccess = quint32(p.value(accessOpt).toLongLong(&ok, 0));
    if (!ok) {
        err << "drevan-cli profile: --access must be a number\n";
        return 2;
    }
    s.autoLogin = p.isSet(autoOpt);
    drevan::FPathList paths;
    paths.PathMaster = p.value(masterOpt);
    paths.PathSlave = p.value(slaveOpt);
    paths.SystemDir = p.value(systemOpt);
    paths.TBookPath = p.value(bookOpt);
    paths.LostCalls = p.value(lostOpt);
    QDir().mkpath(QFileInfo(p.value(fileOpt)).absolutePath());
    try {
        drevan::SettingsFile file(p.value(fileOpt));
        drevan::Settings ignored;
        file.load(ignored);
        if (!file.save(s, paths)) {
            err << "drevan-cli profile: the existing settings file cannot be read; left alone\n";
            return 1;
        }
    } catch (const drevan::AppError& e) {
        err << "drevan-cli profile: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

DREVAN_CLI_COMMAND(profile, "profile --settings FILE [options]  write a settings file (see profile --help)",
                   runProfile);

// `drevan-cli profile`: writes a settings file the way the client writes it at close,
// so that a demo or test profile can be prepared without starting the window.
#include "CliCommand.h"
#include "config/Settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

int runProfile(const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Write a settings file for drevan-lister."));
    const QCommandLineOption fileOpt(QStringLiteral("settings"), QStringLiteral("Settings file to write."), QStringLiteral("FILE"));
    const QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Server host name."), QStringLiteral("HOST"),
                                     QStringLiteral("localhost"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Server port or service."), QStringLiteral("PORT"),
                                     QStringLiteral("telnet"));
    const QCommandLineOption masterOpt(QStringLiteral("master"), QStringLiteral("Master data folder."), QStringLiteral("DIR"));
    const QCommandLineOption slaveOpt(QStringLiteral("slave"), QStringLiteral("Slave data folder."), QStringLiteral("DIR"));
    const QCommandLineOption systemOpt(QStringLiteral("system"), QStringLiteral("System folder."), QStringLiteral("DIR"));
    const QCommandLineOption bookOpt(QStringLiteral("book"), QStringLiteral("Phone-book folder."), QStringLiteral("DIR"));
    const QCommandLineOption lostOpt(QStringLiteral("lost"), QStringLiteral("Lost-calls folder."), QStringLiteral("DIR"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Last user name."), QStringLiteral("NAME"));
    const QCommandLineOption pwdOpt(QStringLiteral("password"), QStringLiteral("Last password (stored enciphered)."),
                                    QStringLiteral("PW"));
    const QCommandLineOption accessOpt(QStringLiteral("access"), QStringLiteral("Access mask."), QStringLiteral("MASK"),
                                       QStringLiteral("0"));
    const QCommandLineOption autoOpt(QStringLiteral("auto"), QStringLiteral("Log in automatically at start."));
    p.addOptions({fileOpt, hostOpt, portOpt, masterOpt, slaveOpt, systemOpt, bookOpt, lostOpt, userOpt, pwdOpt, accessOpt, autoOpt});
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
    s.currentPwd = p.value(pwdOpt);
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

DREVAN_CLI_COMMAND(profile, "profile --settings FILE [options]  write a settings file (see profile --help)", runProfile);

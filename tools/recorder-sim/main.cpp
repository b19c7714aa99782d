// drevan-recorder-sim: a stand-in for the call recorder's server, for demos and tests.
#include "RecorderServer.h"

#include "common/CommandOptions.h"
#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace drevan::sim;

// Builds a SimConfig from the command line, checking each option in turn and returning through
// fail at the first bad one, then starts a RecorderServer and runs the Qt event loop; the exit
// code comes from parse when it ends early, from fail, or from app.exec.
int main(int argc, char** argv) {
    // The application object must exist before app.arguments() is read below and before the server
    // runs under app.exec at the end.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drevan-recorder-sim"));

    drevan::tools::CommandOptions p(
        QStringLiteral("drevan-recorder-sim"),
        QStringLiteral(
            "A call recorder's server for demos and tests. It speaks the recorder's line protocol\n"
            "(commands \"user,<password>\", \"getlist\", \"newmode,<line>,<mode>,<number>\", any letter\n"
            "case, CR LF; replies framed by \"data:\" and \":end\", in the 8-bit code page\n"
            "windows-1250 or $DREVAN_ANSI_CODEPAGE) and serves a data folder such as\n"
            "drevan-demo-data writes. Every command received is logged to stderr (passwords\n"
            "masked)."));
    // --data fills all five folders at once; the single-folder options are applied after it, so
    // each of them overrides it whatever their order on the command line.
    const auto dataOpt =
        p.add(QStringLiteral("data"),
              QStringLiteral("Data folder holding master/ and slave/ (as drevan-demo-data writes it); "
                             "also the default program, system and lost-calls folder."),
              QStringLiteral("DIR"));
    const auto masterOpt =
        p.add(QStringLiteral("master"), QStringLiteral("Master unit's data folder (overrides --data)."),
              QStringLiteral("DIR"));
    const auto slaveOpt =
        p.add(QStringLiteral("slave"),
              QStringLiteral("Slave unit's data folder (default: <data>/slave if it exists, else "
                             "the master folder, which is then searched once)."),
              QStringLiteral("DIR"));
    const auto programOpt = p.add(QStringLiteral("program-folder"),
                                  QStringLiteral("Program folder reported at login."), QStringLiteral("DIR"));
    const auto systemOpt =
        p.add(QStringLiteral("system-folder"),
              QStringLiteral("System folder reported at login (where a client keeps Tbook.bin)."),
              QStringLiteral("DIR"));
    const auto lostOpt =
        p.add(QStringLiteral("lost-folder"),
              QStringLiteral("Lost-calls folder reported at login (holds lost.csv)."), QStringLiteral("DIR"));
    const auto usersOpt = p.add(QStringLiteral("users"),
                                QStringLiteral("Users file (required): one user per line, password;name;mask "
                                               "(UTF-8; '#' starts a comment; mask decimal or 0x hex)."),
                                QStringLiteral("FILE"));
    const auto listenOpt =
        p.add(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
              QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const auto portOpt =
        p.add(QStringLiteral("port"),
              QStringLiteral("TCP port (default 8023); 0 picks a free one. The port in use is "
                             "printed on stdout: \"listening on ADDR:PORT\"."),
              QStringLiteral("N"), QStringLiteral("8023"));
    const auto styleOpt =
        p.add(QStringLiteral("path-style"),
              QStringLiteral("native: report folders and recordings as paths of this machine; "
                             "windows: as \"C:\\...\" paths, the drive root standing for C:\\. "
                             "Default native."),
              QStringLiteral("native|windows"), QStringLiteral("native"));
    const auto driveOpt =
        p.add(QStringLiteral("drive-root"),
              QStringLiteral("Folder shown as C:\\ with --path-style windows (default /). A "
                             "client on this machine maps C:\\ back with DREVAN_DRIVE_C=DIR."),
              QStringLiteral("DIR"), QStringLiteral("/"));
    const auto liveOpt =
        p.add(QStringLiteral("live"),
              QStringLiteral("Live traffic every SECONDS, or every MIN-MAX seconds with each gap "
                             "drawn anew (30-90: a human pace): a new call (record pair appended to "
                             "today's record file, its recording in Voicelogs, a caller section "
                             "for incoming calls, then a newcall section); every fifth step a "
                             "lost call (appended to lost.csv, sent as a lost section)."),
              QStringLiteral("SECONDS|MIN-MAX"));
    const auto liveSeedOpt =
        p.add(QStringLiteral("live-seed"), QStringLiteral("Seed of the live traffic (default 1)."),
              QStringLiteral("S"), QStringLiteral("1"));
    const auto wavOpt = p.add(QStringLiteral("wav-mode"),
                              QStringLiteral("Recordings of live calls: real, empty or none (default real)."),
                              QStringLiteral("MODE"), QStringLiteral("real"));
    const auto bandOpt =
        p.add(QStringLiteral("time-band"),
              QStringLiteral("Current time band reported in the state section, 1-5, or 0 for "
                             "none (default 1). newmode changes this band."),
              QStringLiteral("N"), QStringLiteral("1"));
    const auto downOpt =
        p.add(QStringLiteral("master-down"),
              QStringLiteral("Report the master unit as disconnected (newmode is then refused)."));
    const auto logOpt =
        p.add(QStringLiteral("log"), QStringLiteral("Also append the log to FILE."), QStringLiteral("FILE"));
    const auto quietOpt = p.add(QStringLiteral("quiet"), QStringLiteral("No log on stderr."));
    // A set result means parsing has already settled the outcome, and that value is returned as
    // the exit code; mid(1) drops the program name before parsing.
    if (const auto done = p.parse(app.arguments().mid(1))) return *done;

    // Every error below goes through this one path, so each is reported the same way and its
    // return value becomes the exit code.
    auto fail = [&p](const QString& message) { return p.fail(message); };
    // The 8-bit code page used for replies is checked before any folder or users file is read, so
    // an unusable one stops the tool first.
    if (const drevan::Status codePage = drevan::codec::checkCodePage(); !codePage)
        return fail(codePage.error());
    if (!p.positional().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(p.positional().first()));

    SimConfig c;
    const QString data = p.value(dataOpt);
    if (!data.isEmpty()) {
        // With --data /d, if findChildFolder finds no slave child, slave becomes the master
        // folder; an empty master result is caught below unless --master is given.
        c.folders.master = findChildFolder(data, QStringLiteral("master"));
        const QString slave = findChildFolder(data, QStringLiteral("slave"));
        c.folders.slave = slave.isEmpty() ? c.folders.master : slave;
        // Program, system and lost-calls folders default to the data folder itself, not to a child
        // of it.
        c.folders.program = c.folders.system = c.folders.lost = data;
    }
    if (p.isSet(masterOpt)) c.folders.master = p.value(masterOpt);
    if (p.isSet(slaveOpt)) c.folders.slave = p.value(slaveOpt);
    if (p.isSet(programOpt)) c.folders.program = p.value(programOpt);
    if (p.isSet(systemOpt)) c.folders.system = p.value(systemOpt);
    if (p.isSet(lostOpt)) c.folders.lost = p.value(lostOpt);
    // Only the master folder is required; the others may stay empty and are then left as they are
    // by the loop below.
    if (c.folders.master.isEmpty())
        return fail(QStringLiteral("give --data DIR or --master DIR (see --help)"));
    // Each non-empty folder is made absolute and cleaned; for example "data/../data/master" run
    // from /home/x becomes "/home/x/data/master".
    for (QString* folder :
         {&c.folders.master, &c.folders.slave, &c.folders.program, &c.folders.system, &c.folders.lost})
        if (!folder->isEmpty()) *folder = QDir::cleanPath(QFileInfo(*folder).absoluteFilePath());

    if (!p.isSet(usersOpt))
        return fail(QStringLiteral("--users FILE is required (drevan-demo-data --users writes one)"));
    try {
        // load throws AppError naming the file and line of the first fault, and that message is
        // passed on unchanged.
        c.users = SimUsers::load(p.value(usersOpt));
    } catch (const drevan::AppError& e) {
        return fail(e.message());
    }

    // setAddress takes only a numeric IP address, so a host name such as localhost is refused
    // here.
    if (!c.listenAddress.setAddress(p.value(listenOpt)))
        return fail(QStringLiteral("--listen needs an IP address"));
    bool ok = false;
    // toUInt refuses text and signs; 0 is allowed and leaves the choice of port to the system, and
    // the port actually bound is printed later from server.port().
    const uint port = p.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535) return fail(QStringLiteral("--port needs a number 0-65535"));
    c.port = quint16(port);

    // The style is compared without regard to letter case; Native always uses "/" as its drive
    // root, so --drive-root only matters with windows.
    const QString style = p.value(styleOpt).toLower();
    if (style == QLatin1String("native"))
        c.presenter = PathPresenter(PathPresenter::Style::Native, QStringLiteral("/"));
    else if (style == QLatin1String("windows"))
        c.presenter = PathPresenter(PathPresenter::Style::Windows, p.value(driveOpt));
    else
        return fail(QStringLiteral("--path-style must be native or windows"));

    if (p.isSet(liveOpt)) {
        // "30" gives one part, so min and max are both 30; "30-90" gives min 30 and max 90;
        // "1-2-3" has three parts and is refused; "-5" gives an empty first part, which fails
        // toInt.
        const QStringList span = p.value(liveOpt).split(QLatin1Char('-'));
        bool okMax = true;
        c.liveIntervalSec = span.first().toInt(&ok);
        c.liveIntervalMaxSec = span.size() == 2 ? span.last().toInt(&okMax) : c.liveIntervalSec;
        // A single value must lie in 1..86400, because max equals min then; 0 fails the lower
        // bound and 90000 fails the upper one. Without --live, both interval fields keep
        // SimConfig's defaults.
        if (!ok || !okMax || span.size() > 2 || c.liveIntervalSec < 1 || c.liveIntervalMaxSec > 86400 ||
            c.liveIntervalMaxSec < c.liveIntervalSec)
            return fail(QStringLiteral("--live needs 1 to 86400 seconds, or MIN-MAX with MIN <= MAX"));
    }
    // The seed is read and checked even when --live is absent; it is parsed as an unsigned 64-bit
    // number.
    c.liveSeed = p.value(liveSeedOpt).toULongLong(&ok);
    if (!ok) return fail(QStringLiteral("--live-seed needs a non-negative number"));
    if (!drevan::demo::parseWavMode(p.value(wavOpt), &c.liveWavMode))
        return fail(QStringLiteral("--wav-mode must be real, empty or none"));
    // --log has no default, so an empty string here means no log file.
    c.logFile = p.value(logOpt);
    c.logToStderr = !p.isSet(quietOpt);

    // 0 stands for no band, and 1 to kTimeBands for a band.
    const int band = p.value(bandOpt).toInt(&ok);
    if (!ok || band < 0 || band > kTimeBands) return fail(QStringLiteral("--time-band needs 0 to 5"));

    // c is moved into the server, so every SimConfig field must be set before this line; the time
    // band and the master status are then set on the server's device instead.
    RecorderServer server(std::move(c));
    server.device().timeBand = band;
    // --master-down gives status 0, otherwise it is 1.
    server.device().masterStatus = p.isSet(downOpt) ? 0 : 1;
    QString error;
    // start reports why it failed through error, which then goes through the same fail path as the
    // option errors.
    if (!server.start(&error)) return fail(error);
    QTextStream out(stdout);
    // Printed only after start succeeds and with the bound port, so a caller that passed --port 0
    // learns the real port; the flush matters because the event loop that follows does not return
    // until the application quits.
    out << "listening on " << p.value(listenOpt) << ":" << server.port() << "\n";
    out.flush();
    // exec blocks here while the server handles connections and live traffic; its return value is
    // the process's exit code.
    return app.exec();
}

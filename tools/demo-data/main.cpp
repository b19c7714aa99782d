// drevan-demo-data: writes a recorder's data folders for demos, tests and benchmarks.
#include "DemoData.h"

#include "platform/Errors.h"

#include "common/CommandOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace drevan::demo;

int main(int argc, char** argv) {
    // The application object must exist before Qt's argument list and file functions are used
    // below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drevan-demo-data"));

    drevan::tools::CommandOptions p(
        QStringLiteral("drevan-demo-data"),
        QStringLiteral(
            "Writes a realistic call-recorder data folder: <out>/master and <out>/slave, each with\n"
            "Incall/ and Outcall/ (one record file per day, dated by its last-write time) and\n"
            "Voicelogs/ (one recording per call), plus <out>/README.txt. The same seed and\n"
            "--today give the same data."));
    const auto outOpt =
        p.add(QStringLiteral("out"), QStringLiteral("Output folder (required)."), QStringLiteral("DIR"));
    const auto callsOpt = p.add(QStringLiteral("calls"), QStringLiteral("Number of calls (default 300)."),
                                QStringLiteral("N"), QStringLiteral("300"));
    const auto daysOpt =
        p.add(QStringLiteral("days"),
              QStringLiteral("Spread the calls over the last D days, today included (default 40)."),
              QStringLiteral("D"), QStringLiteral("40"));
    const auto seedOpt = p.add(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                               QStringLiteral("S"), QStringLiteral("1"));
    const auto todayOpt =
        p.add(QStringLiteral("today"), QStringLiteral("Pin today's date (default: the real date)."),
              QStringLiteral("YYYY-MM-DD"));
    const auto wavOpt =
        p.add(QStringLiteral("wav-mode"),
              QStringLiteral("real: short synthetic recordings in the seven telephone formats; "
                             "empty: zero-length .wav files (large sets: inodes, not gigabytes); "
                             "none: no recordings. Default real."),
              QStringLiteral("real|empty|none"), QStringLiteral("real"));
    const auto usersOpt =
        p.add(QStringLiteral("users"), QStringLiteral("Also write a users file for drevan-recorder-sim."),
              QStringLiteral("FILE"));
    const auto lostOpt =
        p.add(QStringLiteral("lost"),
              QStringLiteral("Also write a sample lost-calls file (date;time;number;name;address;line)."),
              QStringLiteral("FILE"));
    const auto bookOpt =
        p.add(QStringLiteral("book"),
              QStringLiteral("Also write a phone book (Tbook.bin) naming most known callers."),
              QStringLiteral("FILE"));
    const auto forceOpt =
        p.add(QStringLiteral("force"),
              QStringLiteral("Replace the master/ and slave/ folders of an earlier run in DIR."));
    // A set result is an exit code to return at once; an empty one means go on.
    if (const auto done = p.parse(app.arguments().mid(1))) return *done;

    // Every input error and every generation failure leaves through p.fail, so they share one
    // message format and exit code.
    auto fail = [&p](const QString& message) { return p.fail(message); };
    if (!p.positional().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(p.positional().first()));

    DemoOptions o;
    o.outDir = p.value(outOpt);
    // Only --out has no default; every other option either has a default or leaves its output out.
    if (o.outDir.isEmpty()) return fail(QStringLiteral("--out DIR is required (see --help)"));
    bool ok = false;
    o.calls = p.value(callsOpt).toInt(&ok);
    // Zero calls is allowed; negative or non-numeric text is refused.
    if (!ok || o.calls < 0) return fail(QStringLiteral("--calls needs a number of 0 or more"));
    o.days = p.value(daysOpt).toInt(&ok);
    if (!ok || o.days < 1) return fail(QStringLiteral("--days needs a number of 1 or more"));
    // Any text that does not convert to an unsigned 64-bit number is refused.
    o.seed = p.value(seedOpt).toULongLong(&ok);
    if (!ok) return fail(QStringLiteral("--seed needs a non-negative number"));
    // Without --today the date stays invalid, which DemoOptions reads as the real today.
    if (p.isSet(todayOpt)) {
        // The format is strict, so an impossible date such as month 13 gives an invalid QDate and
        // is refused.
        o.today = QDate::fromString(p.value(todayOpt), QStringLiteral("yyyy-MM-dd"));
        if (!o.today.isValid()) return fail(QStringLiteral("--today needs a date YYYY-MM-DD"));
    }
    // parseWavMode fills o.wavMode only through the pointer; on false the option's text was not
    // one of the three modes.
    if (!parseWavMode(p.value(wavOpt), &o.wavMode))
        return fail(QStringLiteral("--wav-mode must be real, empty or none"));
    // An empty value means that file is not written.
    o.usersFile = p.value(usersOpt);
    o.lostFile = p.value(lostOpt);
    o.bookFile = p.value(bookOpt);
    // A flag with no value: being on the command line is enough.
    o.force = p.isSet(forceOpt);

    try {
        // generateDemoData throws AppError on failure; its summary counts feed the report below.
        const DemoSummary s = generateDemoData(o);
        QTextStream out(stdout);
        // The folder is printed as an absolute path with native separators, whatever form --out
        // was given in.
        out << "Wrote " << s.calls << " calls in " << s.recordFiles << " record files, " << s.recordings
            << " recordings (" << s.withoutRecording << " calls without one) to "
            << QDir::toNativeSeparators(QDir(o.outDir).absolutePath()) << "\n";
        if (!o.lostFile.isEmpty()) out << "Wrote " << s.lostCalls << " lost calls to " << o.lostFile << "\n";
        if (!o.usersFile.isEmpty()) out << "Wrote users to " << o.usersFile << "\n";
        if (!o.bookFile.isEmpty())
            out << "Wrote " << s.bookRows << " phone-book rows to " << o.bookFile << "\n";
    } catch (const drevan::AppError& e) {
        // A generation failure leaves through the same path as a bad option.
        return fail(e.message());
    }
    // Only a run that got through generation returns 0.
    return 0;
}

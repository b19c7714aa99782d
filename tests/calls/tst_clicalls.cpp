// The off-line road end to end through drevan-cli: folders as a recorder writes them,
// the local search, the reply processor, the list build and the filters.
#include "Process.h"
#include "book/PhoneBook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Each test runs the built drevan-cli as a separate process over one temporary tree of recorder
// folders, written once in initTestCase, so every case sees the same four records and two
// recordings.
class TestCliCalls : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void list_data();
    void list();
    void namesFromPhoneBook();
    void noRecordFiles();
    void stats_data();
    void stats();
    void badArguments_data();
    void badArguments();
    void help_data();
    void help();
    void unavailableCodePage();
    void hugePageRestart_data();
    void hugePageRestart();
    void timings();

  private:
    // Result of one calls run: rc is the exit code, or -1 and -2 as run describes; out holds
    // standard output split into its non-empty lines, the first being the header; err keeps
    // standard error whole.
    struct Run {
        int rc;
        QStringList out;
        QString err;
    };
    Run run(const QStringList& args);
    void writeFile(const QString& relative, const QByteArray& content, QDate date);

    // Removed with its contents when the test object is destroyed; every path below lies inside
    // it.
    QTemporaryDir m_dir;
};

void TestCliCalls::writeFile(const QString& relative, const QByteArray& content, QDate date) {
    const QString path = m_dir.filePath(relative);
    // mkpath creates every folder on the way, so the master and slave trees need no separate
    // setup.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The file is opened again because setFileTime works only on an open file; its time is set to
    // 18:00 on the given day instead of the moment of writing.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime(date, QTime(18, 0)), QFileDevice::FileModificationTime));
}

void TestCliCalls::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Every run passes the same day as --today, so the 0310 files are today and the 0309 files
    // yesterday for the date filters.
    const QDate today(2024, 3, 10);
    // Start lines carry six fields; the search appends the file's date as field 6.
    writeFile("master/Incall/0310.dat", "1,0,0,09:00:00,T: 0611111,0\r\n2,3,11,0,call01\r\n", today);
    writeFile("master/Outcall/0310.dat", "1,0,0,10:00:00,T: 0622222,0\r\n2,12,2,0,call02\r\n", today);
    writeFile("slave/Incall/0309.dat", "1,0,0,08:00:00,T: Ismeretlen,0\r\n2,6,13,0,gone\r\n",
              today.addDays(-1));
    // A record the builder cannot read whole: listed with what it has, oldest.
    writeFile("slave/Outcall/0309.dat", "1,0,0\r\n2,x,3,0,zz\r\n", today.addDays(-1));
    // The recording for call01 is written in upper case, and the listing still pairs it with that
    // record, so the name match ignores case; the recordings are empty and nothing here reads
    // their content.
    writeFile("master/Voicelogs/CALL01.WAV", "", today);
    writeFile("master/Voicelogs/call02.wav", "", today);
}

TestCliCalls::Run TestCliCalls::run(const QStringList& args) {
    // A crash reads as -1 and a run past the time limit as -2, never as an exit code.
    const testsupport::ProcessResult p =
        testsupport::runProcess(QStringLiteral(DREVAN_CLI_PATH),
                                QStringList{"calls", "--master", m_dir.filePath("master"), "--slave",
                                            m_dir.filePath("slave"), "--today", "2024-03-10"} +
                                    args,
                                30000);
    // SkipEmptyParts drops the empty piece after the final newline, so out holds only real lines.
    return {p.code, QString::fromUtf8(p.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.err)};
}

void TestCliCalls::list_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("numbers"); // column "Telefonszám" of the listed rows
    QTest::addColumn<QString>("counters");
    // The deleted-recordings counter stays 2 whatever the date, direction, line or operator
    // filter, while both access masks tested bring it to 0.
    const QString all = QStringLiteral("Listázott rekordok: %1\nTörölt felvételek: 2\n");
    // Newest first: 10:00 today, 09:00 today, yesterday, then the damaged record, whose number
    // cell is empty.
    QTest::newRow("everything, newest first")
        << QStringList{} << QStringList{"0622222", "0611111", "Ismeretlen", ""} << all.arg(4);
    QTest::newRow("today") << QStringList{"--days", "today"} << QStringList{"0622222", "0611111"}
                           << all.arg(2);
    QTest::newRow("yesterday") << QStringList{"--days", "yesterday"} << QStringList{"Ismeretlen"}
                               << all.arg(1);
    QTest::newRow("outgoing") << QStringList{"--direction", "out"} << QStringList{"0622222"} << all.arg(1);
    QTest::newRow("line 6") << QStringList{"--line", "6"} << QStringList{"Ismeretlen"} << all.arg(1);
    QTest::newRow("operator 1") << QStringList{"--operator", "1"} << QStringList{"0611111"} << all.arg(1);
    QTest::newRow("range") << QStringList{"--range", "2024-03-09", "2024-03-09"} << QStringList{"Ismeretlen"}
                           << all.arg(1);
    // Lines 2 and 3 and the call list; the record whose line cannot be read is hidden.
    QTest::newRow("rights") << QStringList{"--access", "0x1006"} << QStringList{"0622222", "0611111"}
                            << QStringLiteral("Listázott rekordok: 2\nTörölt felvételek: 0\n");
    QTest::newRow("no call-list right") << QStringList{"--access", "0xFF"} << QStringList{}
                                        << QStringLiteral("Listázott rekordok: 0\nTörölt felvételek: 0\n");
}

void TestCliCalls::list() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, numbers);
    QFETCH(QString, counters);
    const Run r = run(args);
    QCOMPARE(r.rc, 0);
    QVERIFY(!r.out.isEmpty());
    // The header row comes first with nine columns; the phone number is column 2.
    QCOMPARE(r.out.first(),
             QStringLiteral("Dátum\tIdő\tTelefonszám\tNév\tCím\tKezelö\tIrány\tPort\tFájlnév"));
    QStringList got;
    for (const QString& line : r.out.mid(1))
        got << line.split(QLatin1Char('\t')).value(2);
    QCOMPARE(got, numbers);
    QVERIFY2(r.err.startsWith(counters), qPrintable(r.err));
    for (const QString& line : r.out.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The incoming record from today: date, time, operator 11, direction and port 3 come from
        // the files written in initTestCase, and its file column holds a path ending in the
        // upper-case name.
        if (cells[2] == QLatin1String("0611111")) {
            QCOMPARE(cells.size(), 9);
            QCOMPARE(cells.mid(0, 2), (QStringList{"2024. 03. 10.", "09:00:00"}));
            QCOMPARE(cells.mid(5, 3), (QStringList{"11", "Bejövö", "3"}));
            QVERIFY(cells[8].endsWith(QLatin1String("CALL01.WAV")));
        }
        if (cells[2] == QLatin1String("0622222"))
            QCOMPARE(cells.mid(5, 3), (QStringList{"12", "Kimenö", "2"}));
        // The record from yesterday names 'gone', which has no file in Voicelogs, so its file cell
        // is empty and a tenth cell carries the mark.
        if (cells[2] == QLatin1String("Ismeretlen")) {
            QCOMPARE(cells.size(), 10); // marked: no recording
            QCOMPARE(cells[8], QString());
            QVERIFY(!cells[9].isEmpty());
        }
    }
}

void TestCliCalls::namesFromPhoneBook() {
    // The book holds one number with a name and an address; the other numbers in the list are not
    // in it.
    drevan::book::PhoneBook book;
    QVERIFY(book.insertNumberAtTop(QStringLiteral("0622222")));
    QVERIFY(book.setCell(drevan::book::PhoneBook::NameColumn, 1, QStringLiteral("Kovács Éva")));
    QVERIFY(book.setCell(drevan::book::PhoneBook::AddressColumn, 1, QStringLiteral("Győr")));
    const QString file = m_dir.filePath(QStringLiteral("Tbook.bin"));
    QVERIFY(book.saveFile(file));
    const Run r = run({"--book", file});
    QCOMPARE(r.rc, 0);
    // The header plus the four records.
    QCOMPARE(r.out.size(), 5);
    // Output row 1 is the newest record, 0622222, which takes its name and address from the book;
    // 0611111 is not in it and gets empty cells.
    QCOMPARE(r.out[1].split(QLatin1Char('\t')).mid(2, 3), (QStringList{"0622222", "Kovács Éva", "Győr"}));
    QCOMPARE(r.out[2].split(QLatin1Char('\t')).mid(2, 3), (QStringList{"0611111", "", ""}));
    // The file is only read: the numbers added during the build are not saved.
    drevan::book::PhoneBook again;
    again.loadFile(file);
    // Comparing row counts is enough: any number the build had saved would have raised the count
    // of the reloaded book.
    QCOMPARE(again.rowCount(), book.rowCount());
}

// The statistics of the same list, counted by hand from the four records above: the
// damaged one has no date, time, line or direction it can be read by, so it counts only
// in "Összes" and in the "?" rows. Listed here: the rows that count something.
void TestCliCalls::stats_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every row")
        << QStringList{}
        << "Nap 2024. 03. 10.:2/1/1 2024. 03. 09.:1/1/0 ?:1/0/0 | "
           "Vonal 2:1/0/1 3:1/1/0 6:1/1/0 ?:1/0/0 | Óra 08:1/1/0 09:1/1/0 10:1/0/1 ?:1/0/0";
    QTest::newRow("incoming") << QStringList{"--direction", "in"}
                              << "Nap 2024. 03. 10.:1/1/0 2024. 03. 09.:1/1/0 | Vonal 3:1/1/0 6:1/1/0 | "
                                 "Óra 08:1/1/0 09:1/1/0";
    QTest::newRow("line 2") << QStringList{"--line", "2"}
                            << "Nap 2024. 03. 10.:1/0/1 | Vonal 2:1/0/1 | Óra 10:1/0/1";
}

void TestCliCalls::stats() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    // The stats command is started directly instead of through run, since its output is tables
    // split on blank lines, not listing lines.
    QProcess p;
    p.start(QStringLiteral(DREVAN_CLI_PATH),
            QStringList{"stats", "--master", m_dir.filePath("master"), "--slave", m_dir.filePath("slave"),
                        "--today", "2024-03-10"} +
                args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Blank lines separate the three tables: days, lines and hours, in that order.
    const QStringList tables = out.split(QStringLiteral("\n\n"));
    QCOMPARE(tables.size(), 3);
    const QStringList heads{"Nap", "Vonal", "Óra"};
    QStringList got;
    for (int t = 0; t < 3; ++t) {
        QStringList lines = tables[t].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), heads[t] + QStringLiteral("\tÖsszes\tBejövö\tKimenö"));
        QStringList counted{heads[t]};
        int rows = 0;
        for (const QString& line : lines) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            QCOMPARE(cells.size(), 4);
            // Rows other than '?' are counted, so the line table must show all 8 lines and the
            // hour table all 24 hours, zeros included.
            rows += cells[0] != QLatin1String("?");
            // Only rows with a non-zero total are kept for the comparison, written as
            // key:total/incoming/outgoing.
            if (cells[1] != QLatin1String("0"))
                counted << cells[0] + QLatin1Char(':') + cells.mid(1).join(QLatin1Char('/'));
        }
        if (t == 1) QCOMPARE(rows, 8); // every line, counted or not
        if (t == 2) QCOMPARE(rows, 24);
        got << counted.join(QLatin1Char(' '));
    }
    QCOMPARE(got.join(QStringLiteral(" | ")), expected);
}

void TestCliCalls::noRecordFiles() {
    QProcess p;
    // No slave folder and a master folder that does not exist, so no record file is found; that
    // ends with code 1 and nothing on standard output, unlike the code 2 for bad arguments.
    p.start(QStringLiteral(DREVAN_CLI_PATH), {"calls", "--master", m_dir.filePath("nothing-here")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

void TestCliCalls::badArguments_data() {
    // Each case is a command line that the calls command must refuse before writing any list.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{"--colour"};
    QTest::newRow("bad days") << QStringList{"--days", "month"};
    QTest::newRow("line 9") << QStringList{"--line", "9"};
    QTest::newRow("operator text") << QStringList{"--operator", "x"};
    QTest::newRow("range needs two dates") << QStringList{"--range", "2024-03-01"};
    // 30 February is not a date.
    QTest::newRow("bad range date") << QStringList{"--range", "2024-02-30", "2024-03-01"};
    QTest::newRow("days and range") << QStringList{"--days", "today", "--range", "2024-03-01", "2024-03-02"};
    // One more than the largest 32-bit value.
    QTest::newRow("mask too wide") << QStringList{"--access", "0x100000000"};
    QTest::newRow("missing value") << QStringList{"--line"};
    QTest::newRow("stray argument") << QStringList{"extra"};
    QTest::newRow("range with three dates")
        << QStringList{"--range", "2024-03-01", "2024-03-02", "2024-03-03"};
}

void TestCliCalls::badArguments() {
    QFETCH(QStringList, args);
    const Run r = run(args);
    // A refused command line ends with code 2 and a message on standard error prefixed with the
    // command's name, with no listing output.
    QCOMPARE(r.rc, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(QLatin1String("drevan-cli calls: ")), qPrintable(r.err));
}

// Every command answers --help on standard output with its own usage and options, and
// the program's own --help names every command.
void TestCliCalls::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QStringList>("options");
    const QStringList road{"--master",   "--slave", "--book",  "--access", "--days", "--direction", "--line",
                           "--operator", "--range", "--today", "--xls",    "--doc",  "--xlsx"};
    // The program's own help starts with a lower-case usage line and the commands' with a capital;
    // each command name is matched with two spaces before and one after, so it is found as an
    // entry of the command list and not inside other text.
    QTest::newRow("program") << QStringList{"--help"} << "usage: drevan-cli COMMAND"
                             << QStringList{"  book ",    "  calls ",     "  lost ",
                                            "  profile ", "  recording ", "  stats "};
    QTest::newRow("calls") << QStringList{"calls", "--help"} << "Usage: drevan-cli calls [options] [TO]"
                           << road;
    // stats accepts -h as well as --help and lists the same options as calls.
    QTest::newRow("stats") << QStringList{"stats", "-h"} << "Usage: drevan-cli stats [options] [TO]" << road;
    // book is checked only for its usage line, not for any options.
    QTest::newRow("book") << QStringList{"book", "--help"} << "Usage: drevan-cli book [options] FILE"
                          << QStringList{};
    QTest::newRow("lost") << QStringList{"lost", "--help"} << "Usage: drevan-cli lost [options] FILE"
                          << QStringList{"--sorted"};
    QTest::newRow("profile") << QStringList{"profile", "--help"} << "Usage: drevan-cli profile [options]"
                             << QStringList{"--settings", "--password-file", "--auto"};
    QTest::newRow("recording") << QStringList{"recording", "--help"}
                               << "Usage: drevan-cli recording [options] FILE"
                               << QStringList{"--pcm", "--envelope"};
}

void TestCliCalls::help() {
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    QFETCH(QStringList, options);
    QProcess p;
    p.start(QStringLiteral(DREVAN_CLI_PATH), args);
    QVERIFY(p.waitForFinished(30000));
    // The exit status is checked first, so a crash is not read as an exit code.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(usage), qPrintable(out));
    for (const QString& option : options)
        QVERIFY2(out.contains(option), qPrintable(option));
}

// A code page the system cannot convert is an error that names it, not a list read as
// Latin-1.
void TestCliCalls::unavailableCodePage() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable selects the code page the command converts with; given this name, the run must
    // end with code 1, print no list, and name both the value and the variable.
    env.insert(QStringLiteral("DREVAN_ANSI_CODEPAGE"), QStringLiteral("no-such-codepage-1250"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DREVAN_CLI_PATH), {"calls", "--master", m_dir.filePath("master"), "--slave",
                                              m_dir.filePath("slave"), "--today", "2024-03-10"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(
        err.contains(QLatin1String("\"no-such-codepage-1250\" ($DREVAN_ANSI_CODEPAGE) is not available")),
        qPrintable(err));
}

void TestCliCalls::hugePageRestart_data() {
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE, added to the test's own
    QTest::newRow("as started") << QStringList{};
    QTest::newRow("with other tunables") << QStringList{"GLIBC_TUNABLES=glibc.malloc.arena_max=2"};
    QTest::newRow("tunable given") << QStringList{"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
}

// Where the kernel gives huge pages on request the command starts itself anew for them:
// the run must be the one asked for, every argument intact (a name outside ASCII too),
// with the output of a run that does not restart.
void TestCliCalls::hugePageRestart() {
    QFETCH(QStringList, environment);
    // A book name outside ASCII and with a space, for a file the test never writes: the run still
    // exits 0 and names it on standard error, which shows the argument reached the process intact.
    const QString book = m_dir.filePath(QStringLiteral("telefonkönyv ő.bin"));
    auto runWith = [&](const QStringList& extra) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // GLIBC_TUNABLES is removed first, so each case starts from none and adds only its own.
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        for (const QString& pair : extra)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(DREVAN_CLI_PATH),
                {"calls", "--master", m_dir.filePath("master"), "--slave", m_dir.filePath("slave"), "--today",
                 "2024-03-10", "--book", book});
        const bool finished = p.waitForFinished(30000);
        // The exit code and output are read even when the wait timed out; the caller checks the
        // finished flag first.
        return std::make_tuple(finished, p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError());
    };
    // DREVAN_NO_HUGEPAGES=1 gives the run without a restart that the other runs are compared
    // against.
    const auto [plainDone, plainCode, plainOut, plainErr] = runWith({"DREVAN_NO_HUGEPAGES=1"});
    QVERIFY(plainDone);
    QCOMPARE(plainCode, 0);
    QVERIFY2(QString::fromUtf8(plainErr).contains(book), plainErr.constData());
    // Five lines: the header and the four records.
    QCOMPARE(plainOut.count('\n'), 5);
    const auto [done, code, out, err] = runWith(environment);
    QVERIFY(done);
    QCOMPARE(code, plainCode);
    // Standard output and standard error must match the plain run byte for byte, so a restart may
    // neither add nor change anything.
    QCOMPARE(out, plainOut);
    QCOMPARE(err, plainErr);
}

// --timings says each stage once, in the road's order, after the counters, and changes
// nothing else.
void TestCliCalls::timings() {
    const Run plain = run({});
    // The same arguments plus --timings.
    const Run timed = run({"--timings"});
    QCOMPARE(timed.rc, 0);
    QCOMPARE(timed.out, plain.out);
    // The timing lines come after the plain run's standard error, which must stay their prefix.
    QVERIFY2(timed.err.startsWith(plain.err), qPrintable(timed.err));
    const QStringList lines = timed.err.mid(plain.err.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList stages;
    // Each timing line names one stage and its seconds with exactly three decimals, for example
    // 'drevan-cli calls: timing build 0.012 s'.
    const QRegularExpression line(QStringLiteral("^drevan-cli calls: timing (\\w+) (\\d+\\.\\d{3}) s$"));
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        stages << m.captured(1);
    }
    // Each stage must appear exactly once and in this order; any extra or reordered line fails.
    QCOMPARE(stages, (QStringList{"start", "search", "reply", "build", "output"}));
}

QTEST_GUILESS_MAIN(TestCliCalls)
#include "tst_clicalls.moc"

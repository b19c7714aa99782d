// The recorder simulator is the other side of the client's link: these tests talk to
// it over a real TCP socket, as the client does, and read its replies with a framing
// of their own.
#include "ProtocolClient.h"
#include "RecorderServer.h"
#include "SimDevice.h"
#include "SimListing.h"
#include "SimUsers.h"

#include "DemoData.h"
#include "calls/LocalSearch.h"
#include "calls/RecordLine.h"
#include "platform/Codec.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace drevan::sim;

namespace {

// Each line is password;name;mask, with a comment line and a blank line in between. login_data
// expects masks back in decimal, so 0x100F comes back as 4111 (4096 + 15).
const char* const kUsers = "# test users\n"
                           "admin;Kovács Anna;8191\n"
                           "\n"
                           "lines;Szabó Péter;0x100F\n" // lines 1-4 and the call list, no mode change
                           "a,b;Comma Man;4096\n"       // commas are part of a password
                           " spaced ;Blank Béla;4096\n";

// The data folders as the recorder's own software reads them, written here apart from
// the simulator so that the two can be compared.
QStringList expectedRecordLines(const QStringList& unitFolders) {
    // For each unit, Outcall is read before Incall; the folder is found whatever its letter case,
    // and a missing folder is skipped. The *.dat filter also takes 20261019.DAT, since QDir
    // filters ignore case by default. Each non-empty line gets a comma and the file's local
    // last-write date in "yyyy. MM. dd." form.
    QStringList lines;
    for (const QString& unit : unitFolders)
        for (const char* sub : {"Outcall", "Incall"}) {
            QDir d(unit);
            QString folder;
            for (const QString& e : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (e.compare(QLatin1String(sub), Qt::CaseInsensitive) == 0) folder = d.filePath(e);
            if (folder.isEmpty()) continue;
            QDir fd(folder);
            fd.setNameFilters({QStringLiteral("*.dat")});
            fd.setSorting(QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& fi : fd.entryInfoList(QDir::Files)) {
                QFile f(fi.filePath());
                if (!f.open(QIODevice::ReadOnly)) continue;
                const QDate date = fi.lastModified().toLocalTime().date();
                const QString suffix = QLatin1Char(',') + date.toString(QStringLiteral("yyyy. MM. dd."));
                // decodeWithBom reads the byte-order-marked file as well as the 8-bit ones;
                // splitting on CRLF, CR or LF accepts any line ending.
                const QString text = drevan::codec::decodeWithBom(f.readAll());
                for (const QString& l : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                    if (!l.isEmpty()) lines.append(l + suffix);
            }
        }
    return lines;
}

// Absolute paths of each unit's *.wav files, sorted by name ignoring case; the filter takes
// Extra.WAV but not readme.wav.txt.
QStringList expectedRecordings(const QStringList& unitFolders) {
    QStringList paths;
    for (const QString& unit : unitFolders) {
        QDir d(QDir(unit).filePath(QStringLiteral("Voicelogs")));
        d.setNameFilters({QStringLiteral("*.wav")});
        d.setSorting(QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& fi : d.entryInfoList(QDir::Files))
            paths.append(fi.absoluteFilePath());
    }
    return paths;
}

// The file is reopened read-only because setFileTime needs an open file; the last-write time is
// what dates its records. A failing QVERIFY here only leaves this helper, but the failure is still
// recorded against the test.
void touch(const QString& path, const QByteArray& bytes, const QDateTime& when) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// One server, started in initTestCase on a generated set plus added files, serves every slot
// except windowsPathsOnTheWire, which starts its own; the device state it holds carries over from
// slot to slot.
class TestRecorderSim : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    QString m_data;
    std::unique_ptr<RecorderServer> m_server;
    // Every line the server logs, so login can check that no password appears in it.
    QStringList m_log;

    // The folder of one unit inside the data set.
    QString unit(const char* name) const { return QDir(m_data).filePath(QLatin1String(name)); }

    // Connects to the shared server; returns null if no connection is made within 5 seconds, and
    // callers verify the pointer.
    std::unique_ptr<ProtocolClient> client() {
        auto c = std::make_unique<ProtocolClient>(m_server->port());
        if (!c->connected()) return nullptr;
        return c;
    }
    // Logs in and drops the login's replies.
    std::unique_ptr<ProtocolClient> loggedIn(const QString& password = QStringLiteral("admin")) {
        auto c = client();
        if (!c) return nullptr;
        c->command(QStringLiteral("user,") + password);
        if (!QTest::qWaitFor([&] { return c->frames.size() >= 2; }, 5000)) return nullptr;
        c->frames.clear();
        return c;
    }

    // The entries that follow the first entry equal to keyword, up to count of them; empty if the
    // keyword is absent, and fewer if the frame ends first.
    static QStringList block(const QStringList& frame, const QString& keyword, int count) {
        const qsizetype at = frame.indexOf(keyword);
        return at < 0 ? QStringList() : frame.mid(at + 1, count);
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("data"));
        drevan::demo::DemoOptions o;
        o.outDir = m_data;
        o.calls = 60;
        o.days = 5;
        o.seed = 11;
        // Generated for a day of its own; the added files below carry their own last-write time.
        o.today = QDate(2026, 10, 26);
        drevan::demo::generateDemoData(o);

        // What a real recorder folder may also hold: a UTF-8 file with a byte-order mark,
        // an empty line, a file name in capitals sorted among the others, a recording
        // with a capital extension, files that are no records.
        const QDateTime day(QDate(2026, 10, 20), QTime(18, 0));
        // day becomes the last-write time of each added file, so their listed lines end with that
        // date.
        touch(unit("master") + QStringLiteral("/Incall/20261019.DAT"),
              "\xEF\xBB\xBF"
              "000901,M,2,09:00:00,CLIIsmeretlen,3\r\n\r\n000901,2,11,30,Árvíztűrő\r\n",
              day);
        // Not a *.dat file, so it must not be listed.
        touch(unit("master") + QStringLiteral("/Incall/notes.txt"), "not a record\r\n", day);
        // Letter case must not decide the order: a_ comes before B_, aa_ before S5_.
        touch(unit("master") + QStringLiteral("/Outcall/B_extra.DAT"),
              "000903,M,1,10:00:00,DTM061234567,1\r\n000903,12,1,5,bx\r\n", day);
        touch(unit("master") + QStringLiteral("/Outcall/a_extra.dat"),
              "000902,M,1,10:00:00,DTM061234567,1\r\n000902,12,1,5,ax\r\n", day);
        // Zero-byte recordings are still listed; readme.wav.txt must not be.
        touch(unit("slave") + QStringLiteral("/Voicelogs/aa_lower.wav"), "", day);
        touch(unit("slave") + QStringLiteral("/Voicelogs/Extra.WAV"), "", day);
        touch(unit("slave") + QStringLiteral("/Voicelogs/readme.wav.txt"), "", day);

        QFile users(m_dir.filePath(QStringLiteral("users.txt")));
        QVERIFY(users.open(QIODevice::WriteOnly));
        users.write(kUsers);
        users.close();

        SimConfig c;
        // Port 0 lets the system pick a free port, which port() reports after start.
        c.port = 0;
        c.folders.master = unit("master");
        c.folders.slave = unit("slave");
        c.folders.lost = m_data;
        c.users = SimUsers::load(users.fileName());
        c.logToStderr = false;
        c.logFile = m_dir.filePath(QStringLiteral("sim.log"));
        m_server = std::make_unique<RecorderServer>(std::move(c));
        // Collects every log line for the password check in login.
        connect(m_server.get(), &RecorderServer::logged, this, [this](const QString& l) { m_log.append(l); });
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY(m_server->port() != 0);
    }

    // The mask column holds the decimal value the access frame must show.
    void login_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::newRow("accepted") << "user,admin" << true << "Kovács Anna"
                                  << "8191";
        QTest::newRow("command in capitals") << "USER,admin" << true << "Kovács Anna"
                                             << "8191";
        QTest::newRow("hex mask in the users file") << "user,lines" << true << "Szabó Péter"
                                                    << "4111";
        QTest::newRow("comma inside the password") << "user,a,b" << true << "Comma Man"
                                                   << "4096";
        QTest::newRow("blanks are part of the password") << "user, spaced " << true << "Blank Béla"
                                                         << "4096";
        QTest::newRow("wrong password") << "user,nobody" << false << ""
                                        << "";
        QTest::newRow("password letter case matters") << "user,ADMIN" << false << ""
                                                      << "";
        QTest::newRow("empty password") << "user," << false << ""
                                        << "";
    }
    void login() {
        QFETCH(QString, command);
        QFETCH(bool, accepted);
        QFETCH(QString, name);
        QFETCH(QString, mask);
        auto c = client();
        QVERIFY(c);
        c->command(command);
        if (!accepted) {
            // A rejected login gets a single "exit" frame.
            QTRY_COMPARE(c->frames.size(), 1);
            QCOMPARE(c->frames[0], QStringList{QStringLiteral("exit")});
            // A rejected session gets no list. The server answers a session's commands in
            // order, so the answer to a second rejected login comes after any answer to the
            // getlist: a late list would show up before it.
            c->command(QStringLiteral("getlist"));
            c->command(QStringLiteral("user,nobody"));
            QTRY_COMPARE(c->frames.size(), 2);
            QCOMPARE(c->frames[1], QStringList{QStringLiteral("exit")});
            return;
        }
        // An accepted login gets an access frame, then a state frame.
        QTRY_COMPARE(c->frames.size(), 2);
        const QStringList access = c->frames[0];
        // Keyword, mask, name and five folder paths: eight entries.
        QCOMPARE(access.size(), 8);
        QCOMPARE(access[0], QStringLiteral("access"));
        QCOMPARE(access[1], mask);
        QCOMPARE(access[2], name);
        // program, system, master, slave, lost-calls folder: the server's own paths.
        QCOMPARE(access.mid(3),
                 (QStringList{unit("master"), unit("master"), unit("master"), unit("slave"), m_data}));
        const QStringList device = c->frames[1];
        // The state frame begins with these fixed values, followed by the device's tables.
        QCOMPARE(device.mid(0, 5),
                 (QStringList{QStringLiteral("state"), QStringLiteral("1"), QStringLiteral("5"),
                              QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(device[5], QStringLiteral("Ldata"));
        QVERIFY(device.contains(QStringLiteral("Actmsd")));
        QVERIFY(device.contains(QStringLiteral("mode")));
        // The password never reaches the log.
        QVERIFY(!m_log.join(QLatin1Char('\n')).contains(command));
    }

    // The reply is "datfiles", n, n record lines, "wavs", m and m paths. With n = 4 the records
    // take entries 2 to 5, "wavs" is entry 6, m is entry 7 and the paths start at entry 8.
    void listEqualsTheFolders() {
        auto c = loggedIn();
        QVERIFY(c);
        c->command(QStringLiteral("getlist"));
        QTRY_COMPARE(c->frames.size(), 1);
        const QStringList reply = c->frames[0];
        QCOMPARE(reply.value(0), QStringLiteral("datfiles"));
        bool ok = false;
        const int n = reply.value(1).toInt(&ok);
        QVERIFY(ok);
        QCOMPARE(n % 2, 0);
        const QStringList units{unit("master"), unit("slave")};
        const QStringList records = reply.mid(2, n);
        // The server's lines, order included, must equal the folders read independently.
        QCOMPARE(records, expectedRecordLines(units));
        // The byte-order mark is gone, the accented name is decoded, the blank line is skipped,
        // and the added file's date is appended.
        QVERIFY(records.contains(QStringLiteral("000901,2,11,30,Árvíztűrő,2026. 10. 20.")));
        QCOMPARE(reply.value(2 + n), QStringLiteral("wavs"));
        const int m = reply.value(3 + n).toInt(&ok);
        QVERIFY(ok);
        QStringList recordings = reply.mid(4 + n);
        QCOMPARE(recordings.size(), m);
        QStringList expected = expectedRecordings(units);
        QCOMPARE(recordings, expected);
        // A recording with a capital extension is listed.
        QVERIFY(recordings.contains(unit("slave") + QStringLiteral("/Voicelogs/Extra.WAV")));
        // Name order ignores case: a_extra comes before B_extra, although 'B' sorts before 'a' by
        // character code.
        QVERIFY(records.indexOf(QStringLiteral("000902,12,1,5,ax,2026. 10. 20.")) <
                records.indexOf(QStringLiteral("000903,12,1,5,bx,2026. 10. 20.")));
        // Every record pair points at a unit's record: the first line of each pair is a start line.
        for (int i = 0; i < n; i += 2)
            QCOMPARE(drevan::calls::splitRecordLine(records[i]).size(), 7);
    }

    // The two roads to the list meet: what the server sends for "getlist" is what the
    // client's own off-line search writes for the same folders.
    void listMatchesTheClientsLocalSearch() {
        drevan::FPathList paths;
        paths.PathMaster = unit("master");
        paths.PathSlave = unit("slave");
        paths.deriveRecordPaths();
        const drevan::Result<std::optional<QStringList>> found = drevan::calls::LocalSearch(paths);
        // The error text is only read when the search failed.
        QVERIFY2(found.ok(), qPrintable(found.ok() ? QString() : found.error()));
        const std::optional<QStringList>& local = found.value();
        QVERIFY(local.has_value());
        // The server's list is built directly, without a socket, for the same two units.
        const ListReply server =
            buildListReply({unit("master"), unit("slave"), {}, {}, {}}, PathPresenter(), true);
        const qsizetype n = server.recordLines.size();
        QCOMPARE(local->value(0), QStringLiteral("datfiles"));
        QCOMPARE(local->value(1), QString::number(n));
        QCOMPARE(local->mid(2, n), server.recordLines);
        QCOMPARE(local->value(2 + n), QStringLiteral("wavs"));
        QCOMPARE(local->value(3 + n), QString::number(server.recordings.size()));
        // The client keeps its paths in Windows form; the files are the same.
        const QStringList localRecordings = local->mid(4 + n);
        QCOMPARE(localRecordings.size(), server.recordings.size());
        // Each pair is compared as absolute paths after toNative has brought the client's path
        // back to native form.
        for (qsizetype i = 0; i < localRecordings.size(); ++i)
            QCOMPARE(QFileInfo(drevan::paths::toNative(localRecordings[i])).absoluteFilePath(),
                     server.recordings[i]);
    }

    // With the same folder given as master and slave, the reply must equal one reading of it, not
    // two.
    void slaveEqualToMasterIsReadOnce() {
        const SimFolders f{unit("master"), unit("master"), {}, {}, {}};
        const ListReply r = buildListReply(f, PathPresenter(), true);
        QCOMPARE(r.recordLines, expectedRecordLines({unit("master")}));
        QCOMPARE(r.recordings, expectedRecordings({unit("master")}));
        // The encoded form is the same reply, framed.
        QStringList lines = drevan::codec::fromAnsi(r.joined()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.first(), QStringLiteral("data:"));
        QCOMPARE(lines.last(), QStringLiteral(":end"));
        // Two framing lines, plus two for "datfiles" and n, plus two for "wavs" and m: 10 records
        // and 3 recordings give 19 lines.
        QCOMPARE(lines.size(), 2 + 2 + r.recordLines.size() + 2 + r.recordings.size());
    }

    void presentPaths_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native") << 0 << "/"
                                << "/srv/rec/master"
                                << "/srv/rec/master";
        QTest::newRow("windows, root /") << 1 << "/"
                                         << "/srv/rec/master"
                                         << "C:\\srv\\rec\\master";
        QTest::newRow("windows, own root") << 1 << "/srv/rec"
                                           << "/srv/rec/master/"
                                           << "C:\\master";
        QTest::newRow("windows, the root itself") << 1 << "/srv/rec"
                                                  << "/srv/rec"
                                                  << "C:\\";
        QTest::newRow("windows, outside the root") << 1 << "/srv/rec"
                                                   << "/srv/record/master"
                                                   << "";
    }
    void presentPaths() {
        QFETCH(int, style);
        QFETCH(QString, root);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const PathPresenter p(style ? PathPresenter::Style::Windows : PathPresenter::Style::Native, root);
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(drevan::AppError, p.present(path));
        else
            QCOMPARE(p.present(path), expected);
    }

    // A second server presents paths in Windows form relative to m_data; with no lost-calls folder
    // configured, the fifth path comes out as the master's.
    void windowsPathsOnTheWire() {
        SimConfig c;
        c.port = 0;
        c.folders.master = unit("master");
        c.folders.slave = unit("slave");
        c.presenter = PathPresenter(PathPresenter::Style::Windows, m_data);
        // Users are parsed from text here rather than loaded from a file.
        c.users = SimUsers::parse(QString::fromUtf8(kUsers));
        c.logToStderr = false;
        RecorderServer server(std::move(c));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        ProtocolClient cl(server.port());
        QVERIFY(cl.connected());
        cl.command(QStringLiteral("user,admin"));
        cl.command(QStringLiteral("getlist"));
        // Both commands are sent without waiting, so the frames are access, state and the list, in
        // that order.
        QTRY_COMPARE(cl.frames.size(), 3);
        QCOMPARE(cl.frames[0].mid(3), (QStringList{QStringLiteral("C:\\master"), QStringLiteral("C:\\master"),
                                                   QStringLiteral("C:\\master"), QStringLiteral("C:\\slave"),
                                                   QStringLiteral("C:\\master")}));
        const QStringList list = cl.frames[2];
        const qsizetype w = list.indexOf(QStringLiteral("wavs"));
        QVERIFY(w > 0);
        // Entry w + 1 is the count, so w + 2 is the first path: master recordings come first and
        // slave ones last.
        QVERIFY(list.value(w + 2).startsWith(QStringLiteral("C:\\master\\Voicelogs\\")));
        QVERIFY(list.last().startsWith(QStringLiteral("C:\\slave\\Voicelogs\\")));
    }

    void newmode_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("applied");
        QTest::newRow("forwarding on line 2") << "admin"
                                              << "newmode,1,3,2" << true;
        QTest::newRow("capitals, blanks") << "admin"
                                          << "NEWMODE, 3 ,5,0" << true;
        QTest::newRow("no mode-change right") << "lines"
                                              << "newmode,0,2,0" << false;
        QTest::newRow("no such line") << "admin"
                                      << "newmode,4,2,0" << false;
        QTest::newRow("no such mode") << "admin"
                                      << "newmode,0,6,0" << false;
        QTest::newRow("forwarding to no number") << "admin"
                                                 << "newmode,0,3,3" << false;
        QTest::newRow("not numbers") << "admin"
                                     << "newmode,x,1,0" << false;
        QTest::newRow("too few values") << "admin"
                                        << "newmode,0,1" << false;
    }
    // The device is shared, so an applied row changes the state the next row starts from; each row
    // compares against its own snapshot.
    void newmode() {
        QFETCH(QString, password);
        QFETCH(QString, command);
        QFETCH(bool, applied);
        SimDevice& d = m_server->device();
        const auto modesBefore = d.mode;
        const auto actBefore = d.actMsd;
        auto c = loggedIn(password);
        QVERIFY(c);
        c->command(command);
        // The Ldata reply comes whether or not the command was applied.
        QTRY_COMPARE(c->frames.size(), 1);
        const QStringList ldata = c->frames[0];
        QCOMPARE(ldata.value(0), QStringLiteral("Ldata"));
        // The reply is the device's table after the command, laid out per line and band.
        const QStringList modeLines = block(ldata, QStringLiteral("mode"), 4);
        const QStringList actLines = block(ldata, QStringLiteral("Actmsd"), 4);
        QCOMPARE(modeLines.size(), 4);
        QCOMPARE(actLines.size(), 4);
        for (int line = 0; line < 4; ++line) {
            const QStringList modes = modeLines[line].split(QLatin1Char(' '));
            const QStringList acts = actLines[line].split(QLatin1Char(' '));
            QCOMPARE(modes.size(), 5);
            for (int band = 0; band < 5; ++band) {
                QCOMPARE(modes[band].toInt(), d.mode[size_t(band)][size_t(line)]);
                QCOMPARE(acts[band].toInt(), d.actMsd[size_t(line)][size_t(band)]);
            }
        }
        // A refused command must leave both tables untouched.
        if (!applied) {
            QVERIFY(d.mode == modesBefore);
            QVERIFY(d.actMsd == actBefore);
            return;
        }
        // mid(8) drops "newmode," in any case; "NEWMODE, 3 ,5,0" gives " 3 ", "5" and "0", trimmed
        // to 3, 5 and 0.
        const QStringList v = command.mid(8).split(QLatin1Char(','));
        const int line = v[0].trimmed().toInt(), mode = v[1].trimmed().toInt(),
                  number = v[2].trimmed().toInt();
        QCOMPARE(d.mode[0][size_t(line)], mode); // time band 1 is current
        QCOMPARE(d.actMsd[size_t(line)][0], number);
        QCOMPARE(modeLines[line].split(QLatin1Char(' '))[0].toInt(), mode);
    }

    // Before a login, getlist and newmode must get no reply, so the first frame is the login's
    // access frame.
    void commandsBeforeLoginAreIgnored() {
        auto c = client();
        QVERIFY(c);
        c->command(QStringLiteral("getlist"));
        c->command(QStringLiteral("newmode,0,2,0"));
        c->command(QStringLiteral("user,admin"));
        QTRY_COMPARE(c->frames.size(), 2);
        QCOMPARE(c->frames[0].value(0), QStringLiteral("access"));
    }

    // Whatever a client sends, the server stays up and serves the next command.
    void survivesGarbage_data() {
        QTest::addColumn<QByteArray>("junk");
        // 200000 bytes closed by a line end.
        QTest::newRow("overlong line") << QByteArray(200000, 'x') + "\r\n";
        // 100000 bytes with no line end; the CRLF sent next ends it.
        QTest::newRow("overlong line, no line end yet") << QByteArray(100000, 'y');
        // The explicit length keeps the embedded zero bytes.
        QTest::newRow("zero bytes and binary") << QByteArray("\0\x01\xff\xfe\r\n\0\0\n", 9);
        QTest::newRow("unknown commands") << QByteArray("hello\r\nGETLISTX\r\nuser\r\nnewmode\r\n,,,\r\n");
        QTest::newRow("bare line feeds") << QByteArray("\n\n\n\r\r\n");
    }
    void survivesGarbage() {
        QFETCH(QByteArray, junk);
        auto c = client();
        QVERIFY(c);
        c->send(junk);
        // An unfinished overlong line is thrown away up to its line end, then work goes on.
        c->send("\r\nuser,admin\r\n");
        // The junk must yield no frame of its own: the first frame is the login's access frame.
        QTRY_COMPARE(c->frames.size(), 2);
        QCOMPARE(c->frames[0].value(0), QStringLiteral("access"));
    }

    void survivesClientsThatVanish() {
        {
            auto c = loggedIn();
            QVERIFY(c);
            c->command(QStringLiteral("getlist"));
            // The command is written out, then the connection is dropped at once, and the client
            // is destroyed when the block ends.
            c->socket.flush();
            c->socket.abort();
        }
        // The server must notice the vanished peer and drop its session.
        QTRY_COMPARE(m_server->sessionCount(), 0);
        auto c = loggedIn();
        QVERIFY(c);
        c->command(QStringLiteral("getlist"));
        QTRY_COMPARE(c->frames.size(), 1);
    }

    // Live traffic: the call is logged into today's record file and its recording before
    // it is announced, so a list fetched after the announcement holds it.
    void liveCallIsLoggedAndAnnounced() {
        auto c = loggedIn();
        QVERIFY(c);
        QString newcall;
        // The server dates the call by its clock: the day at the step's start, or the next
        // one should midnight pass meanwhile.
        const QDate before = QDate::currentDate();
        // Up to four steps, each of which must be a newcall, until a newcall frame has arrived.
        for (int i = 0; i < 4 && newcall.isEmpty(); ++i) {
            QCOMPARE(m_server->liveStep(), QStringLiteral("newcall"));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (const QStringList& f : c->frames)
                        if (f.value(0) == QLatin1String("newcall")) return true;
                    return false;
                },
                5000));
            // Keeps the last newcall frame's record line.
            for (const QStringList& f : c->frames)
                if (f.value(0) == QLatin1String("newcall")) newcall = f.value(1);
        }
        const QStringList f = drevan::calls::splitRecordLine(newcall);
        QCOMPARE(f.size(), 7);
        // Field 0 is the direction word; the line is field 1 for incoming calls and field 2 for
        // outgoing ones, as in newcallLine.
        const bool outgoing = f[0] == QLatin1String("out");
        const int line = (outgoing ? f[2] : f[1]).toInt();
        QVERIFY(line >= 1 && line <= 8);
        const QDate after = QDate::currentDate();
        // If midnight passed meanwhile, the call's date is either day; the one that matches is
        // kept.
        const QDate day = f[3] == drevan::demo::formatRecordDate(after) ? after : before;
        QCOMPARE(f[3], drevan::demo::formatRecordDate(day));
        if (!outgoing) {
            // An incoming call is preceded by a caller frame holding the number in entry 2 and the
            // line in entry 3; the number with CLI in front equals field 5.
            QCOMPARE(c->frames[0].value(0), QStringLiteral("caller"));
            QCOMPARE(c->frames[0].value(3).toInt(), line);
            QCOMPARE(QStringLiteral("CLI") + c->frames[0].value(2), f[5]);
        }
        const QString unitFolder = line < 5 ? unit("master") : unit("slave");
        // The recording named in field 6 exists by the time the call is announced.
        QVERIFY(
            QFileInfo::exists(unitFolder + QStringLiteral("/Voicelogs/") + f[6] + QStringLiteral(".wav")));
        const QString recordFile = unitFolder +
                                   (outgoing ? QStringLiteral("/Outcall/") : QStringLiteral("/Incall/")) +
                                   drevan::demo::recordFileName(day);
        QFile rf(recordFile);
        QVERIFY(rf.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromLatin1(rf.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        // The file's last line is this call's end line; its field 4 is the recording name.
        QCOMPARE(drevan::calls::splitRecordLine(lines.last()).value(4), f[6]);
        // An even line count means the file still holds whole pairs.
        QCOMPARE(lines.size() % 2, 0);

        // Every fifth step is a lost call, appended to lost.csv and announced.
        while (m_server->liveStep() != QLatin1String("lost")) {
        }
        // The lambda is called in the macro's condition, so each retry calls it again and looks at
        // the frames received so far; a lost frame has five entries and a non-empty entry 3.
        QTRY_VERIFY([&] {
            for (const QStringList& fr : c->frames)
                if (fr.value(0) == QLatin1String("lost")) return fr.size() == 5 && !fr[3].isEmpty();
            return false;
        }());
        // The lost call is written to lost.csv in the lost-calls folder, which is m_data here.
        QVERIFY(QFileInfo::exists(QDir(m_data).filePath(QStringLiteral("lost.csv"))));
    }
};

QTEST_GUILESS_MAIN(TestRecorderSim)
#include "tst_recordersim.moc"

// The demo-data generator must leave data a recorder could have written: record files
// of whole start/end pairs, dated by their last-write time, and recordings that a
// telephone-format decoder can read.
#include "DemoData.h"
#include "VoiceSynth.h"

#include "calls/RecordLine.h"
#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>

using namespace drevan::demo;

namespace {

// Every generation run below that sets o.today uses this day, so the record file names, the
// last-write dates and the lost-call dates are all checked against one fixed day.
const QDate kToday(2026, 3, 30); // the day after a change to summer time in Hungary

// One call read back from a record file: its start and end lines split into fields by
// splitRecordLine, the unit and call folder the file lies in, and the local date of the file's
// last write.
struct Pair {
    QStringList start, end;
    QString unit, folder;
    QDate fileDate;
};

// Decodes the whole file through fromAnsi and splits it on CRLF. The empty string left after a
// final CRLF is dropped, so a file of n terminated lines gives n entries. A file that cannot be
// opened gives an empty list, which later counts as zero pairs.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringList lines = drevan::codec::fromAnsi(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Maps each file's path relative to root to its bytes, including files in subfolders, so comparing
// two snapshots compares both the set of files and their contents. A file that fails to open is
// left out rather than failing the test.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

} // namespace

// initTestCase generates one data set and reads its pairs, and most slots check that shared set.
// The seed, wav-mode, forced-run, append and command-line tests each generate their own set in a
// temporary folder.
class TestDemoData : public QObject {
    Q_OBJECT

  private:
    // Owns the temporary folder for the shared set; the folder lives as long as the test object.
    QTemporaryDir m_dir;
    QString m_out;
    // Counts reported by the generator, compared against what is found on disk.
    DemoSummary m_summary;
    // Every start/end pair read from the Incall and Outcall folders of both units, filled once in
    // initTestCase.
    QList<Pair> m_pairs;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_out = m_dir.filePath(QStringLiteral("set"));
        DemoOptions o;
        o.outDir = m_out;
        // These values are checked later: 140 pairs, file dates inside the last 12 days, and seed
        // 7 regenerated in sameSeedSameData.
        o.calls = 140;
        o.days = 12;
        o.seed = 7;
        o.today = kToday;
        o.usersFile = m_dir.filePath(QStringLiteral("users.txt"));
        // The lost-calls file sits inside the set, so lostFileHasOneCallPerLine finds it at the
        // top of m_out and the snapshot includes it as "lost.csv".
        o.lostFile = m_dir.filePath(QStringLiteral("set/lost.csv"));
        m_summary = generateDemoData(o);

        // Only the two call folders hold record files; the voicelogs folder holds recordings.
        for (const char* unit : {kMasterFolder, kSlaveFolder})
            for (const char* folder : {kIncallFolder, kOutcallFolder}) {
                const QDir d(QDir(m_out).filePath(
                    QStringLiteral("%1/%2").arg(QLatin1String(unit), QLatin1String(folder))));
                for (const QFileInfo& fi :
                     d.entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
                    const QStringList lines = readLines(fi.filePath());
                    // An odd line count means a start line without its end; the message names the
                    // file.
                    QVERIFY2(lines.size() % 2 == 0, qPrintable(fi.filePath()));
                    for (int i = 0; i + 1 < lines.size(); i += 2)
                        m_pairs.append({drevan::calls::splitRecordLine(lines[i]),
                                        drevan::calls::splitRecordLine(lines[i + 1]), QLatin1String(unit),
                                        QLatin1String(folder), fi.lastModified().toLocalTime().date()});
                }
            }
    }

    // Each unit must have all three folders and the set a README; the pair count, the summary and
    // the split into calls with and without a recording must all agree on 140.
    void layoutAndCounts() {
        for (const char* unit : {kMasterFolder, kSlaveFolder})
            for (const char* folder : {kIncallFolder, kOutcallFolder, kVoicelogsFolder})
                QVERIFY(QFileInfo(QDir(m_out).filePath(QStringLiteral("%1/%2").arg(QLatin1String(unit),
                                                                                   QLatin1String(folder))))
                            .isDir());
        QVERIFY(QFileInfo::exists(QDir(m_out).filePath(QStringLiteral("README.txt"))));
        QCOMPARE(m_pairs.size(), 140);
        QCOMPARE(m_summary.calls, 140);
        // Each call is counted once, either with a recording or without one.
        QCOMPARE(m_summary.recordings + m_summary.withoutRecording, 140);
        // Seed 7 is expected to yield at least one call without a recording and at least one
        // unknown number, so both cases are exercised.
        QVERIFY(m_summary.withoutRecording >= 1);
        QVERIFY(m_summary.unknownNumbers >= 1);
    }

    // Each record file holds one day; its last-write date is that day, which readers
    // append to every line.
    void fileDatesMatchTheirDay() {
        for (const char* unit : {kMasterFolder, kSlaveFolder})
            for (const char* folder : {kIncallFolder, kOutcallFolder}) {
                const QDir d(QDir(m_out).filePath(
                    QStringLiteral("%1/%2").arg(QLatin1String(unit), QLatin1String(folder))));
                for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("*.dat")}, QDir::Files)) {
                    // A name that is not eight digits forming a real date parses to an invalid
                    // QDate.
                    const QDate named = QDate::fromString(fi.completeBaseName(), QStringLiteral("yyyyMMdd"));
                    QVERIFY2(named.isValid(), qPrintable(fi.fileName()));
                    QCOMPARE(fi.lastModified().toLocalTime().date(), named);
                    // With 12 days the allowed range is kToday and the 11 days before it, hence
                    // the strict lower bound.
                    QVERIFY(named <= kToday && named > kToday.addDays(-12));
                }
            }
    }

    void pairsFollowTheRecordLayout() {
        // Start times are HH:mm:ss; numbers are 06 followed by 8 or 9 digits, so 10 or 11
        // characters in all.
        const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
        const QRegularExpression number(QStringLiteral("^06\\d{8,9}$"));
        for (const Pair& p : m_pairs) {
            const QString where = p.start.join(QLatin1Char(','));
            QCOMPARE(p.start.size(), 6); // the reader appends the date as field 6
            QCOMPARE(p.end.size(), 5);
            // Field 0 ties a start line to its end line.
            QCOMPARE(p.start[0], p.end[0]);
            QVERIFY2(time.match(p.start[3]).hasMatch(), qPrintable(where));
            const bool incoming = p.folder == QLatin1String(kIncallFolder);
            // Field 4 is a three-character direction prefix followed by the number.
            QCOMPARE(p.start[4].left(3), QLatin1String(incoming ? kIncomingPrefix : kOutgoingPrefix));
            const QString num = p.start[4].mid(3);
            // Only incoming calls may carry the unknown-number text in place of a number.
            QVERIFY2(number.match(num).hasMatch() || (incoming && num == drevan::calls::unknownNumberText()),
                     qPrintable(where));
            bool ok1 = false, ok2 = false;
            const int f1 = p.end[1].toInt(&ok1), f2 = p.end[2].toInt(&ok2);
            QVERIFY(ok1 && ok2);
            const int line = incoming ? f1 : f2, ext = incoming ? f2 : f1;
            QVERIFY2(ext >= 11 && ext <= 14, qPrintable(where));
            // Field 1 above 9 is what makes a call outgoing for the reader.
            QCOMPARE(f1 > 9, !incoming);
            if (p.unit == QLatin1String(kMasterFolder))
                QVERIFY2(line >= 1 && line <= 4, qPrintable(where));
            else
                QVERIFY2(line >= 5 && line <= 8, qPrintable(where));
            // The start line repeats the line number in field 2.
            QCOMPARE(p.start[2].toInt(), line);
            QVERIFY(p.end[4].startsWith(
                QString::asprintf("%c%d_", p.unit == QLatin1String(kMasterFolder) ? 'M' : 'S', line)));
            // The recording name carries the day of the record file it is written in.
            QVERIFY(p.end[4].contains(p.fileDate.toString(QStringLiteral("yyyyMMdd"))));
        }
    }

    // Every recording belongs to one record of its unit; some records have none.
    void recordingsMatchRecords() {
        // Names are compared in lower case, so a recording with a capital name or extension still
        // matches its record; calls without a recording are allowed.
        for (const char* unit : {kMasterFolder, kSlaveFolder}) {
            QSet<QString> names;
            for (const Pair& p : m_pairs)
                if (p.unit == QLatin1String(unit)) names.insert(p.end[4].toLower());
            const QDir voice(QDir(m_out).filePath(
                QStringLiteral("%1/%2").arg(QLatin1String(unit), QLatin1String(kVoicelogsFolder))));
            for (const QFileInfo& fi : voice.entryInfoList(QDir::Files)) {
                // Any file in a voicelogs folder must be a WAV, whatever the case of its
                // extension.
                QCOMPARE(fi.suffix().toLower(), QStringLiteral("wav"));
                QVERIFY2(names.contains(fi.completeBaseName().toLower()), qPrintable(fi.fileName()));
            }
        }
    }

    void recordingsDecodeInEveryTelephoneFormat() {
        QSet<int> subtypes;
        // Both spellings of the extension are listed so that capital-extension recordings are also
        // opened.
        QDirIterator it(m_out, {QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            SF_INFO info{};
            // QFile::encodeName gives the path in the 8-bit file-system encoding that sf_open
            // takes.
            SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
            // With a null handle, sf_strerror reports why the last open failed.
            QVERIFY2(f,
                     qPrintable(path + QLatin1String(": ") + QString::fromLocal8Bit(sf_strerror(nullptr))));
            QCOMPARE(info.samplerate, 8000);
            QCOMPARE(info.channels, 1);
            QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
            // At 8000 Hz, 7000 to 17000 frames is about 0.9 to 2.1 seconds.
            QVERIFY2(info.frames >= 7000 && info.frames <= 17000, qPrintable(QString::number(info.frames)));
            std::vector<float> samples(size_t(info.frames));
            // Float reads from libsndfile are normalized to about -1..1 for every encoding, so one
            // loudness threshold fits all seven formats.
            QCOMPARE(sf_readf_float(f, samples.data(), info.frames), info.frames);
            sf_close(f);
            double sum = 0;
            for (float s : samples)
                sum += double(s) * s;
            // The frame check above keeps samples non-empty, so the division is by at least 7000.
            const double rms = std::sqrt(sum / double(samples.size()));
            // 0.02 rejects near-silence; a sine of amplitude 0.05 has an rms of about 0.035 and
            // passes.
            QVERIFY2(rms > 0.02,
                     qPrintable(QStringLiteral("%1 is near silence (rms %2)").arg(path).arg(rms)));
            // The subtype is the encoding inside the WAV container, collected over all files.
            subtypes.insert(info.format & SF_FORMAT_SUBMASK);
            ++count;
        }
        // Matching the summary rules out both missing and extra recordings.
        QCOMPARE(count, m_summary.recordings);
        // Each of these seven encodings must occur at least once, and no other may occur.
        const QSet<int> expected{SF_FORMAT_PCM_16,    SF_FORMAT_PCM_U8,   SF_FORMAT_ALAW,  SF_FORMAT_ULAW,
                                 SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM, SF_FORMAT_GSM610};
        QCOMPARE(subtypes, expected);
    }

    // The reader keeps the file's lines as written: no header line, six fields.
    void lostFileHasOneCallPerLine() {
        // Found at the set's top because initTestCase put the lost-calls file there.
        const QStringList lines = readLines(QDir(m_out).filePath(QStringLiteral("lost.csv")));
        QCOMPARE(lines.size(), m_summary.lostCalls);
        QVERIFY(lines.size() >= 6);
        bool accented = false;
        for (const QString& l : lines) {
            // Each line has six semicolon-separated fields: a "yyyy. MM. dd." date first and a
            // line number from 1 to 8 last.
            const QStringList f = l.split(QLatin1Char(';'));
            QCOMPARE(f.size(), 6);
            const QDate d = QDate::fromString(f[0], QStringLiteral("yyyy. MM. dd."));
            QVERIFY2(d.isValid() && d <= kToday, qPrintable(l));
            const int line = f[5].toInt();
            QVERIFY(line >= 1 && line <= 8);
            // readLines decodes through fromAnsi, so accented letters match here only if they were
            // written in that code page.
            accented = accented || l.contains(QRegularExpression(QStringLiteral("[áéíóöőúüű]")));
        }
        QVERIFY(accented); // names and addresses go through the 8-bit code page
    }

    // Seed 7 is the shared set's own seed, so it must reproduce it byte for byte; seed 8 must
    // differ somewhere.
    void sameSeedSameData_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("same");
        QTest::newRow("same seed") << quint64(7) << true;
        QTest::newRow("other seed") << quint64(8) << false;
    }
    // Uses the shared set's options apart from the folder and seed. No users file is set, and
    // lost.csv goes to the folder's top, so its relative path equals the shared set's.
    void sameSeedSameData() {
        QFETCH(quint64, seed);
        QFETCH(bool, same);
        QTemporaryDir other;
        DemoOptions o;
        o.outDir = other.path();
        o.calls = 140;
        o.days = 12;
        o.seed = seed;
        o.today = kToday;
        o.lostFile = other.filePath(QStringLiteral("lost.csv"));
        generateDemoData(o);
        auto mine = snapshot(m_out);
        auto theirs = snapshot(other.path());
        // README.txt is kept out of the comparison; the data files and lost.csv must match.
        mine.remove(QStringLiteral("README.txt"));
        theirs.remove(QStringLiteral("README.txt"));
        // For the other seed, a single differing byte or file is enough to make the maps unequal.
        QCOMPARE(mine == theirs, same);
    }

    // "empty" must write zero-byte recordings; "none" must write no recordings at all.
    void wavModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("emptyFiles");
        QTest::newRow("empty") << "empty" << true << true;
        QTest::newRow("none") << "none" << false << false;
    }
    void wavModes() {
        QFETCH(QString, mode);
        QFETCH(bool, files);
        QFETCH(bool, emptyFiles);
        QTemporaryDir dir;
        DemoOptions o;
        o.outDir = dir.path();
        o.calls = 50;
        o.today = kToday;
        // parseWavMode returns false for a name it does not know, which fails the row.
        QVERIFY(parseWavMode(mode, &o.wavMode));
        const DemoSummary s = generateDemoData(o);
        int count = 0;
        QDirIterator it(dir.path(), {QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
            if (emptyFiles) QCOMPARE(it.fileInfo().size(), 0);
        }
        // Each recording file is counted in the summary, whether it is empty or not.
        QCOMPARE(count, s.recordings);
        QCOMPARE(count > 0, files);
        // With no recordings, all 50 calls count as calls without one.
        if (!files) QCOMPARE(s.withoutRecording, 50);
    }

    // A second run into a folder that already holds a data set must throw AppError unless forced;
    // a forced run replaces the set but keeps unrelated files.
    void refusesToMixDataSets() {
        QTemporaryDir dir;
        DemoOptions o;
        o.outDir = dir.path();
        o.calls = 20;
        o.today = kToday;
        generateDemoData(o);
        // A stray file of the user's next to the data set survives a forced run.
        QFile keep(dir.filePath(QStringLiteral("keep.txt")));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        // A different seed makes the second set differ from the first.
        o.seed = 2;
        QVERIFY_THROWS_EXCEPTION(drevan::AppError, generateDemoData(o));
        o.force = true;
        generateDemoData(o);
        QVERIFY(QFileInfo::exists(keep.fileName()));
        int pairs = 0;
        QDirIterator it(dir.path(), {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pairs += int(readLines(it.next()).size()) / 2;
        QCOMPARE(pairs, 20); // the earlier set is gone, not merged
    }

    // A live call appended to an existing record file stays a whole pair even when the
    // file's last line had no line end.
    void appendKeepsPairsWhole() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Incall")));
        CallFactory factory(3);
        DemoCall call = factory.makeCall(kToday, QTime(10, 0));
        // Fixing the direction and sequence makes the call go to Incall and makes its lines known
        // in advance.
        call.outgoing = false;
        call.sequence = 42;
        const QString file = dir.filePath(QStringLiteral("Incall/") + recordFileName(kToday));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file ends right after the end line, with no CRLF.
        f.write((startLine(call) + QLatin1String("\r\n") + endLine(call)).toLatin1()); // no final line end
        f.close();
        // Without a line end added first, the new start line would join the old end line, and
        // readLines would find 3 lines instead of 4.
        appendCallRecord(dir.path(), call);
        const QStringList lines = readLines(file);
        // Four lines means two whole pairs: the old one, then the appended one.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2], startLine(call));
        QCOMPARE(lines[3], endLine(call));
    }

    void newcallLineLayout_data() {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("incoming: line, then extension")
            << false << "in,6,12,2026. 03. 30.,09:05:07,CLI0612345678,S6_20260330_090507_000005";
        QTest::newRow("outgoing: extension, then line")
            << true << "out,12,6,2026. 03. 30.,09:05:07,DTM0612345678,S6_20260330_090507_000005";
    }
    void newcallLineLayout() {
        QFETCH(bool, outgoing);
        QFETCH(QString, expected);
        DemoCall c;
        c.date = kToday;
        c.start = QTime(9, 5, 7);
        c.outgoing = outgoing;
        c.line = 6;
        c.extension = 12;
        c.number = QStringLiteral("0612345678");
        c.sequence = 5;
        QCOMPARE(newcallLine(c), expected);
        // A newcall line splits into seven fields.
        QCOMPARE(drevan::calls::splitRecordLine(newcallLine(c)).size(), 7);
    }

    // A recorder has logged only calls that have ended: on the day of generation every
    // call ends, and every lost call came, before the current time, whatever the hour.
    void noCallEndsAfterNow_data() {
        // The rows cover the whole day, including a moment just after midnight when almost none of
        // today has passed.
        QTest::addColumn<QTime>("now");
        QTest::newRow("just after midnight") << QTime(0, 0, 30);
        QTest::newRow("early morning") << QTime(7, 10);
        QTest::newRow("midday") << QTime(12, 45);
        QTest::newRow("late evening") << QTime(23, 59);
    }

    void noCallEndsAfterNow() {
        QFETCH(QTime, now);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DemoOptions o;
        o.outDir = dir.filePath(QStringLiteral("set"));
        o.calls = 300;
        o.days = 2;
        o.seed = 11;
        o.today = kToday;
        // Fixes the moment of generation to kToday at the row's time, instead of the clock.
        o.now = QDateTime(kToday, now);
        o.wavMode = WavMode::None;
        o.lostFile = dir.filePath(QStringLiteral("lost.csv"));
        QCOMPARE(generateDemoData(o).calls, 300);

        // now in whole seconds since midnight: 12:45 gives 45900.
        const int nowSec = now.msecsSinceStartOfDay() / 1000;
        int pairs = 0, today = 0;
        for (const char* unit : {kMasterFolder, kSlaveFolder})
            for (const char* folder : {kIncallFolder, kOutcallFolder}) {
                const QDir d(QDir(o.outDir).filePath(
                    QStringLiteral("%1/%2").arg(QLatin1String(unit), QLatin1String(folder))));
                for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("*.dat")}, QDir::Files)) {
                    const QDate day = QDate::fromString(fi.completeBaseName(), QStringLiteral("yyyyMMdd"));
                    QVERIFY2(day <= kToday, qPrintable(fi.fileName()));
                    const QStringList lines = readLines(fi.filePath());
                    for (int i = 0; i + 1 < lines.size(); i += 2) {
                        ++pairs;
                        // Only calls on today's file are bounded by now; earlier days just count
                        // toward the total.
                        if (day != kToday) continue;
                        ++today;
                        const QStringList start = lines[i].split(QLatin1Char(',')),
                                          end = lines[i + 1].split(QLatin1Char(','));
                        // The end is the start time in seconds plus start field 5 plus end field
                        // 3. For example, 09:00:00 (32400) + 30 + 120 gives 32550, which must be
                        // below nowSec.
                        const int endSec =
                            QTime::fromString(start[3], QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay() /
                                1000 +
                            start[5].toInt() + end[3].toInt();
                        QVERIFY2(endSec < nowSec, qPrintable(lines[i] + QLatin1Char(' ') + lines[i + 1]));
                    }
                }
            }
        // All 300 calls must be written even when little of today has passed; the rest go to the
        // earlier day.
        QCOMPARE(pairs, 300);
        if (nowSec > 12 * 3600) QVERIFY(today > 0); // the day so far still has its calls

        for (const QString& line : readLines(o.lostFile)) {
            const QStringList f = line.split(QLatin1Char(';'));
            QVERIFY(f.size() >= 2);
            // A lost call dated today must have come before now; any other date must sort before
            // today's, and the zero-padded year-first form makes string order date order.
            if (f[0] == formatRecordDate(kToday))
                QVERIFY2(QTime::fromString(f[1], QStringLiteral("HH:mm:ss")) < now, qPrintable(line));
            else
                QVERIFY2(f[0] < formatRecordDate(kToday), qPrintable(line));
        }
    }

    // "@" stands for an output path inside a temporary folder. Exit code 0 is for help and
    // success; 2 is for a missing output folder, an unknown option, a bad wav mode, an impossible
    // date and a negative count.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
        QTest::newRow("no output folder") << QStringList{} << 2;
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--out"), QStringLiteral("@"), QStringLiteral("--colour")} << 2;
        QTest::newRow("bad wav mode") << QStringList{QStringLiteral("--out"), QStringLiteral("@"),
                                                     QStringLiteral("--wav-mode"), QStringLiteral("loud")}
                                      << 2;
        QTest::newRow("bad date") << QStringList{QStringLiteral("--out"), QStringLiteral("@"),
                                                 QStringLiteral("--today"), QStringLiteral("2026-02-30")}
                                  << 2;
        QTest::newRow("negative calls") << QStringList{QStringLiteral("--out"), QStringLiteral("@"),
                                                       QStringLiteral("--calls"), QStringLiteral("-1")}
                                        << 2;
        QTest::newRow("small set") << QStringList{QStringLiteral("--out"),      QStringLiteral("@"),
                                                  QStringLiteral("--calls"),    QStringLiteral("12"),
                                                  QStringLiteral("--wav-mode"), QStringLiteral("empty"),
                                                  QStringLiteral("--today"),    QStringLiteral("2026-03-30")}
                                   << 0;
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        args.replaceInStrings(QStringLiteral("@"), dir.filePath(QStringLiteral("out")));
        QProcess p;
        // DEMO_DATA_EXE is the generator's executable path, supplied as a macro when the test is
        // built.
        p.start(QStringLiteral(DEMO_DATA_EXE), args);
        // Fails if the process is still running after 60 seconds.
        QVERIFY(p.waitForFinished(60000));
        // A crash would also end the process, so a normal exit is required before the exit code
        // means anything.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        if (args.contains(QStringLiteral("--help"))) {
            const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
            // The help text must name every option the generator takes.
            for (const char* opt :
                 {"--out", "--calls", "--days", "--seed", "--today", "--wav-mode", "--users", "--lost"})
                QVERIFY2(help.contains(QLatin1String(opt)), opt);
        }
        // A successful run must leave at least the master unit's Incall folder.
        if (exitCode == 0 && !args.contains(QStringLiteral("--help")))
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out/master/Incall"))));
    }
};

// Runs the tests with a console-only application object.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"

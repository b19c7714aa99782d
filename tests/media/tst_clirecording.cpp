/*
 * Runs the `drevan-cli recording` command on test recordings and checks its exit code, its
 * standard output and error, and the PCM file it writes. Each row writes a WAV through testrec,
 * runs the CLI through `cli()`, then compares the result with the generated signal or with the
 * Python decoder's output. All rows share one temporary folder, so each row's file names carry its
 * index or data tag.
 */
#include "Process.h"
#include "TestRecordings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// `drevan-cli recording` on every format the recorders write, and on damaged files.
class TestCliRecording : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void formats_data();
    void formats();
    void matchesIndependentDecoder_data();
    void matchesIndependentDecoder();
    void refused_data();
    void refused();
    void envelope();

  private:
    // Exit code plus standard output and error, each decoded as UTF-8.
    struct Run {
        int code;
        QString out, err;
    };
    // A crash reads as -1 and a run past the time limit as -2, never as an exit code.
    static Run cli(const QStringList& args) {
        const testsupport::ProcessResult p = testsupport::runProcess(
            QStringLiteral(DREVAN_CLI_PATH), QStringList{QStringLiteral("recording")} + args, 60000);
        return {p.code, QString::fromUtf8(p.out), QString::fromUtf8(p.err)};
    }
    // Created once per test object and shared by every row, so rows must write to different names.
    QTemporaryDir m_dir;
};

void TestCliRecording::formats_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < testrec::allFormats().size(); ++i)
        QTest::newRow(qPrintable(testrec::label(testrec::allFormats()[i]))) << int(i);
}

void TestCliRecording::formats() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString wav = m_dir.filePath(QStringLiteral("r%1.wav").arg(index));
    const QString pcm = m_dir.filePath(QStringLiteral("r%1.pcm").arg(index));
    // Two seconds, for example 16000 frames at 8000 Hz.
    QVERIFY(testrec::write(wav, f, 2000));
    const Run r = cli({wav, QStringLiteral("--pcm"), pcm});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.isEmpty());
    // Output is one line of space-separated key=value fields; `section(…, 1)` keeps everything
    // after the first '=', so a value holding '=' stays whole.
    const QStringList fields = r.out.trimmed().split(QLatin1Char(' '));
    QMap<QString, QString> kv;
    for (const QString& field : fields)
        kv.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    QCOMPARE(kv.value(QStringLiteral("rate")).toInt(), f.rate);
    QCOMPARE(kv.value(QStringLiteral("channels")).toInt(), f.channels);
    QCOMPARE(kv.value(QStringLiteral("codec")), QLatin1String(f.codec));
    const qint64 frames = kv.value(QStringLiteral("frames")).toLongLong();
    // length_ms is derived from frames with truncating division, e.g. 16000 frames at 8000 Hz
    // gives 2000.
    QCOMPARE(kv.value(QStringLiteral("length_ms")).toLongLong(), frames * 1000 / f.rate);

    QFile out(pcm);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // The PCM output is 16-bit: 2 s of 44100 Hz stereo is 88200 frames × 2 channels × 2 bytes =
    // 352800 bytes; padded block codecs give a little more.
    QCOMPARE(qint64(bytes.size()), frames * f.channels * 2);
    std::vector<int16_t> got(size_t(bytes.size() / 2));
    for (size_t i = 0; i < got.size(); ++i) // little-endian whatever the machine
        got[i] = int16_t(uchar(bytes[qsizetype(2 * i)]) | uchar(bytes[qsizetype(2 * i + 1)]) << 8);
    // Only want.size() samples are compared, so padding at the end of `got` is ignored.
    const std::vector<int16_t> want = testrec::signal(2000LL * f.rate / 1000, f.rate, f.channels);
    // Only pcm_s16 must match exactly; pcm_u8 loses resolution and the others are lossy, so a
    // correlation above 0.8 is enough.
    if (QLatin1String(f.codec) == QLatin1String("pcm_s16"))
        QVERIFY(std::equal(want.begin(), want.end(), got.begin()));
    else
        QVERIFY(testrec::correlation(want.data(), got.data(), want.size()) > 0.8);
}

// The samples are those a decoder written from the format descriptions gives, bit for
// bit (tests/media/independent_decode.py; GSM 6.10 is beyond it).
// GSM 6.10 is beyond the independent decoder: every other format.
void TestCliRecording::matchesIndependentDecoder_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < testrec::allFormats().size(); ++i)
        if (QLatin1String(testrec::allFormats()[i].codec) != QLatin1String("gsm610"))
            QTest::newRow(qPrintable(testrec::label(testrec::allFormats()[i]))) << int(i);
}

void TestCliRecording::matchesIndependentDecoder() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString wav = m_dir.filePath(QStringLiteral("i%1.wav").arg(index));
    const QString ours = m_dir.filePath(QStringLiteral("i%1.ours").arg(index));
    const QString theirs = m_dir.filePath(QStringLiteral("i%1.theirs").arg(index));
    // Speech-like sound, 1700 ms, so the pauses are decoded too.
    QVERIFY(testrec::write(wav, f, 1700, true));
    QCOMPARE(cli({wav, QStringLiteral("--pcm"), ours}).code, 0);
    const testsupport::ProcessResult py = testsupport::runProcess(
        testsupport::python(),
        {QStringLiteral(DREVAN_SOURCE_DIR "/tests/media/independent_decode.py"), wav, theirs}, 60000);
    QVERIFY2(py.succeeded(), qPrintable(py.describe()));
    QFile a(ours), b(theirs);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray x = a.readAll(), y = b.readAll();
    // Sizes are compared first, so a length mismatch reports both lengths rather than just a
    // failed equality.
    QCOMPARE(x.size(), y.size());
    QVERIFY(x == y);
}

void TestCliRecording::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    // Zero bytes on disk, unlike "missing", where no file is written at all.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("not a recording") << QByteArray("RIFF\0\0\0\0WAVEjunk", 16) << true;
}

void TestCliRecording::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    const QString wav =
        m_dir.filePath(QStringLiteral("bad_%1.wav").arg(QTest::currentDataTag()).replace(' ', '_'));
    if (exists) {
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString pcm = m_dir.filePath(QStringLiteral("bad.pcm"));
    const Run r = cli({wav, QStringLiteral("--pcm"), pcm});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(wav), qPrintable(r.err));
    // A refused input must not leave even an empty output file behind.
    QVERIFY(!QFile::exists(pcm));
}

// --envelope: silence, a burst reaching +-20000 exactly, silence, one span each; the
// key=value line moves to standard error.
void TestCliRecording::envelope() {
    // Three seconds at 8 kHz, giving three spans of 8000 frames each.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const QString wav = m_dir.filePath(QStringLiteral("burst.wav"));
    SNDFILE* f = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
    QVERIFY(f);
    std::vector<int16_t> s(3 * 8000, 0);
    for (int i = 0; i < 8000; ++i)
        s[size_t(8000 + i)] = int16_t(std::lround(20000 * std::sin(M_PI * i / 10)));
    QCOMPARE(sf_writef_short(f, s.data(), sf_count_t(s.size())), sf_count_t(s.size()));
    sf_close(f);
    const Run r = cli({wav, QStringLiteral("--envelope"), QStringLiteral("3")});
    QCOMPARE(r.code, 0);
    // One "min<TAB>max" line per span, in order.
    QCOMPARE(r.out, QStringLiteral("0\t0\n-20000\t20000\n0\t0\n"));
    QVERIFY(r.err.startsWith(QStringLiteral("length_ms=3000 ")));
    // Zero spans is rejected as an argument error.
    QCOMPARE(cli({wav, QStringLiteral("--envelope"), QStringLiteral("0")}).code, 2);
    QCOMPARE(
        cli({m_dir.filePath(QStringLiteral("none.wav")), QStringLiteral("--envelope"), QStringLiteral("3")})
            .code,
        1);
}

QTEST_GUILESS_MAIN(TestCliRecording)
#include "tst_clirecording.moc"

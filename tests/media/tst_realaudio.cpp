#include "SoundServer.h"
#include "TestRecordings.h"
#include "media/PlaybackController.h"
#include "media/QtAudioOutput.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using namespace drevan::media;
using PC = PlaybackController;

// Plays real recordings through QAudioSink into a sound server (the test command starts
// a PulseAudio daemon with a null sink and passes PULSE_SERVER). A missing server fails
// the test with the reason.
class TestRealAudio : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void playsEveryFormatToTheEnd_data();
    void playsEveryFormatToTheEnd();
    void stepAndBackLand();
    void soundReachesTheServer();

  private:
    struct Rig {
        QtAudioOutput out;
        MediaPlayer player{out};
        PlaybackController c{player};
        QStringList errors;
        Rig() {
            c.setHooks({[this](const AppError& e) { errors << e.message(); }, {}});
        }
    };
    QTemporaryDir m_dir;
};

void TestRealAudio::initTestCase() {
    const QString why = testsupport::soundServerProblem();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestRealAudio::playsEveryFormatToTheEnd_data() {
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < testrec::allFormats().size(); ++i)
        QTest::newRow(qPrintable(testrec::label(testrec::allFormats()[i]))) << int(i);
}

// The position advances in real time and the end comes back as a report that resets
// the display.
void TestRealAudio::playsEveryFormatToTheEnd() {
    QFETCH(int, index);
    const testrec::Format& f = testrec::allFormats()[size_t(index)];
    const QString wav = m_dir.filePath(QStringLiteral("p%1.wav").arg(index));
    QVERIFY(testrec::write(wav, f, 1200));
    Rig r;
    r.c.StringGrid_CallsSelectCell(wav);
    QElapsedTimer clock;
    clock.start();
    r.c.MediaPlayerClick(PC::btPlay);
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.Position() >= 300, 3000);
    QVERIFY(r.c.timerEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(r.c.enabledButtons(), PC::kReadyButtons, 6000);
    QVERIFY2(clock.elapsed() >= 1100, qPrintable(QString::number(clock.elapsed()))); // heard, not dumped
    QCOMPARE(r.c.timeText(), QStringLiteral("00:00"));
    QCOMPARE(r.c.progressPosition(), qint64(0));
    QVERIFY(!r.c.timerEnabled());
    QVERIFY(r.errors.isEmpty());
}

void TestRealAudio::stepAndBackLand() {
    const QString wav = m_dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(testrec::write(wav, {"", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1}, 12000));
    Rig r;
    r.c.StringGrid_CallsSelectCell(wav);
    r.c.MediaPlayerClick(PC::btPlay);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.Position() >= 1000, 4000);
    qint64 before = r.player.Position();
    r.c.MediaPlayerClick(PC::btStep);
    qint64 after = r.player.Position();
    QVERIFY2(after >= before + 3000 && after <= before + 3300,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QTRY_VERIFY_WITH_TIMEOUT(r.player.Position() >= after + 500, 3000); // plays on from there
    before = r.player.Position();
    r.c.MediaPlayerClick(PC::btBack);
    after = r.player.Position();
    QVERIFY2(after >= before - 3000 && after <= before - 2700,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    QTRY_VERIFY_WITH_TIMEOUT(r.player.Position() > after, 3000); // plays on after the step back
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons); // the interrupted plays' reports changed nothing
    r.c.MediaPlayerClick(PC::btStop);
    QVERIFY(!r.player.isOpen());
    QVERIFY(r.errors.isEmpty());
}

// What the server plays is the recording: the null sink's monitor is recorded and
// matched against the signal.
void TestRealAudio::soundReachesTheServer() {
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    QVERIFY2(!parec.isEmpty(),
             "parec is not installed (pulseaudio-utils; bash scripts/deps.sh test installs it)");
    const QString wav = m_dir.filePath(QStringLiteral("heard.wav"));
    QVERIFY(testrec::write(wav, {"", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1}, 2000));
    const QString raw = m_dir.filePath(QStringLiteral("heard.raw"));
    QProcess rec;
    rec.start(parec, {QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"), raw});
    QVERIFY(rec.waitForStarted());
    QTest::qWait(500);
    Rig r;
    r.c.StringGrid_CallsSelectCell(wav);
    r.c.MediaPlayerClick(PC::btPlay);
    QTRY_COMPARE_WITH_TIMEOUT(r.c.enabledButtons(), PC::kReadyButtons, 6000);
    QTest::qWait(300);
    rec.terminate();
    QVERIFY(rec.waitForFinished(3000));
    QFile f(raw);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    std::vector<int16_t> heard(size_t(bytes.size() / 2));
    memcpy(heard.data(), bytes.constData(), heard.size() * 2);
    const std::vector<int16_t> want = testrec::signal(16000, 8000, 1);
    // Find where the recording starts in the capture, then follow it piece by piece. A
    // loaded machine may leave short gaps in playback or capture, which only delay what
    // comes after them; each piece is therefore looked for a little later than the last.
    const size_t piece = 400;
    QVERIFY2(heard.size() > 8000 + 4000, qPrintable(QString::number(heard.size())));
    double best = 0;
    size_t at = 0;
    for (size_t lag = 0; lag + piece <= heard.size(); ++lag) {
        const double c = testrec::correlation(want.data() + 4000, heard.data() + lag, piece);
        if (c > best) best = c, at = lag;
    }
    QVERIFY2(best > 0.9, qPrintable(QStringLiteral("best match %1 at %2").arg(best).arg(at)));
    int pieces = 0, matched = 0;
    for (size_t from = 4000; from + piece <= want.size(); from += piece, ++pieces) {
        const size_t expected = at + (from - 4000);
        double found = 0;
        size_t foundAt = expected;
        for (size_t lag = expected; lag <= expected + 2000 && lag + piece <= heard.size(); ++lag) {
            const double c = testrec::correlation(want.data() + from, heard.data() + lag, piece);
            if (c > found) found = c, foundAt = lag;
        }
        if (found > 0.9) {
            ++matched;
            at = foundAt - (from - 4000); // later pieces follow any gap
        }
    }
    QVERIFY2(matched * 10 >= pieces * 8,
             qPrintable(QStringLiteral("%1 of %2 pieces heard as played").arg(matched).arg(pieces)));
}

int main(int argc, char** argv) {
    // A test that finds no server must not start one of its own behind our back.
    QTemporaryDir config;
    testsupport::forbidSoundServerStart(config.path());
    QCoreApplication app(argc, argv);
    TestRealAudio test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_realaudio.moc"

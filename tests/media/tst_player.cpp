/*
 * Drives PlaybackController over a MediaPlayer whose ClockAudioOutput moves played time only when
 * a test advances it. Each test builds a Rig, selects a recording with select and presses buttons
 * with MediaPlayerClick. It then calls run to advance the clock, deliver posted play reports and
 * fire one timer tick. The checks read the enabled buttons, timer state, progress, time text and
 * player position. Two recordings are written once in initTestCase and shared by the tests.
 */
#include "TestRecordings.h"
#include "media/ClockAudioOutput.h"
#include "media/PlaybackController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace drevan;
using namespace drevan::media;
using PC = PlaybackController;

namespace {
// The player with a clock-driven output, the current row of a pretend call list and the
// errors that reached the error handler.
struct Rig {
    ClockAudioOutput out;
    MediaPlayer player{out};
    PlaybackController c{player};
    std::optional<QString> currentRow;
    QStringList errors;
    Rig() {
        // The first hook collects error messages. The second returns the pretend current row,
        // which the controller reads when a play ends.
        c.setHooks({[this](const AppError& e) { errors << e.message(); }, [this] { return currentRow; }});
    }
    void select(const QString& file) {
        // Keeps the pretend current row in step with the selection, because the end of a play
        // takes the row from the hook rather than from SelectedWavFile.
        currentRow = file;
        c.StringGrid_CallsSelectCell(file);
    }
    // Plays `ms` of sound, lets posted reports arrive, and ticks the 100 ms timer.
    void run(qint64 ms) {
        out.advance(ms);
        QCoreApplication::processEvents();
        // One tick per call stands in for the 100 ms timer, and only while the controller has it
        // enabled.
        if (c.timerEnabled()) c.Player_timerTimer();
    }
};
} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void timeText_data();
    void timeText();
    void selection();
    void playShowsTimeAndProgress();
    void stepAndBack_data();
    void stepAndBack();
    void stopClosesTheDevice();
    void endResetsDisplayAndPlaysRowSelectedNow();
    void endOnRowWithoutRecording();
    void reportsOfOlderPlaysAreIgnored();
    void openFailures_data();
    void openFailures();
    void noAudioDevice();
    void deviceFailsWhilePlaying();
    void progressBarSeek();
    void spaceTogglesAndDisabledButtonsDoNothing();
    void windowsPathsOpenThroughTheNativeBoundary();

  private:
    // Writes an 8000 Hz mono recording `ms` milliseconds long. A write failure aborts the whole
    // run, because the tests depend on these files.
    QString make(const QString& name, qint64 ms, int format = SF_FORMAT_WAV | SF_FORMAT_GSM610);
    QTemporaryDir m_dir;
    QString m_a, m_b;
};

QString TestPlayer::make(const QString& name, qint64 ms, int format) {
    const QString path = m_dir.filePath(name);
    if (!testrec::write(path, {"", format, 8000, 1}, ms)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPlayer::initTestCase() {
    m_a = make(QStringLiteral("a.wav"), 10000);
    // The recordings differ in length and encoding (10 000 ms GSM 6.10 and 4000 ms 16-bit PCM), so
    // progressMaximum shows which one was opened.
    m_b = make(QStringLiteral("b.wav"), 4000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

void TestPlayer::timeText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Minutes and seconds are truncated, so 999 ms shows as 00:00. Minutes never roll into hours:
    // 3 907 000 ms is 65 min 7 s and shows as 65:07, and the minute field grows to 100:00.
    QTest::newRow("start") << qint64(0) << "00:00";
    QTest::newRow("under a second") << qint64(999) << "00:00";
    QTest::newRow("59.999 s") << qint64(59999) << "00:59";
    QTest::newRow("one minute") << qint64(60000) << "01:00";
    QTest::newRow("65:07") << qint64(3907000) << "65:07";
    QTest::newRow("100 minutes") << qint64(6000000) << "100:00";
}

void TestPlayer::timeText() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(PC::formatTime(ms), text);
}

void TestPlayer::selection() {
    Rig r;
    QCOMPARE(r.c.enabledButtons(), PC::kNoButtons);
    QCOMPARE(r.c.timeText(), QStringLiteral("00:00"));
    r.select(m_a);
    QCOMPARE(r.c.SelectedWavFile, m_a);
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    // An empty file name and no row at all both leave nothing to play, so every button is
    // disabled.
    r.select(QString()); // a row without a recording
    QCOMPARE(r.c.SelectedWavFile, QString());
    QCOMPARE(r.c.enabledButtons(), PC::kNoButtons);
    r.c.StringGrid_CallsSelectCell(std::nullopt); // no row at all
    QCOMPARE(r.c.enabledButtons(), PC::kNoButtons);
}

void TestPlayer::playShowsTimeAndProgress() {
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    QVERIFY(r.c.timerEnabled());
    QCOMPARE(r.c.progressMaximum(), qint64(10000));
    QCOMPARE(r.player.FileName, m_a);
    r.run(2500);
    QCOMPARE(r.c.progressPosition(), qint64(2500));
    QCOMPARE(r.c.timeText(), QStringLiteral("00:02"));
    // Other rows chosen while it plays change nothing, and Stop stops this recording.
    r.select(m_b);
    r.select(QString());
    QCOMPARE(r.c.SelectedWavFile, m_a);
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    r.c.MediaPlayerClick(PC::btStep);
    QCOMPARE(r.player.FileName, m_a);
    // Step moved the running play 3000 ms, from 2500 to 5500. It acted on the recording that was
    // playing, not on the rows chosen later.
    QCOMPARE(r.player.Position(), qint64(5500));
}

void TestPlayer::stepAndBack_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qint64>("expected");
    // The recording is 10 000 ms long.
    QTest::newRow("step") << int(PC::btStep) << qint64(1000) << qint64(4000);
    QTest::newRow("step to the very end") << int(PC::btStep) << qint64(7000) << qint64(10000);
    QTest::newRow("step, less than 3 s left") << int(PC::btStep) << qint64(7001) << qint64(7001);
    QTest::newRow("back") << int(PC::btBack) << qint64(5000) << qint64(2000);
    QTest::newRow("back just over 3 s") << int(PC::btBack) << qint64(3001) << qint64(1);
    QTest::newRow("back at 3 s") << int(PC::btBack) << qint64(3000) << qint64(3000);
    QTest::newRow("back under 3 s") << int(PC::btBack) << qint64(1200) << qint64(1200);
}

// Step and Back move 3 s or not at all, and playback goes on from where they land.
void TestPlayer::stepAndBack() {
    QFETCH(int, button);
    QFETCH(qint64, at);
    QFETCH(qint64, expected);
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    r.run(at);
    r.c.MediaPlayerClick(PC::Button(button));
    QCoreApplication::processEvents(); // the interrupted play's report
    QCOMPARE(r.player.Position(), expected);
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    QVERIFY(r.c.timerEnabled());
    r.run(100);
    // A landing point short of 10 000 keeps playing, so progress is the landing point plus the 100
    // ms just run; for example, 4000 becomes 4100.
    if (expected < 10000) {
        QCOMPARE(r.c.progressPosition(), expected + 100);
    } else { // nothing left to play: the end is reported
        QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
        QCOMPARE(r.c.progressPosition(), qint64(0));
    }
}

void TestPlayer::stopClosesTheDevice() {
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    r.run(1500);
    // Unlike reaching the end, Stop closes the player and resets the progress and time text at
    // once.
    r.c.MediaPlayerClick(PC::btStop);
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.c.timerEnabled());
    QVERIFY(!r.player.isOpen());
    QCOMPARE(r.c.progressPosition(), qint64(0));
    QCOMPARE(r.c.timeText(), QStringLiteral("00:00"));
    QCoreApplication::processEvents(); // its aborted report finds nothing playing
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.out.isRunning());
}

void TestPlayer::endResetsDisplayAndPlaysRowSelectedNow() {
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    r.run(4000);
    r.select(m_b); // ignored while playing, but it is the current row now
    // 4000 + 7000 ms passes the 10 000 ms end. The end report arrives inside run and turns the
    // timer off, so no tick follows.
    r.run(7000);   // past the end
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.c.timerEnabled());
    QCOMPARE(r.c.progressPosition(), qint64(0));
    QCOMPARE(r.c.timeText(), QStringLiteral("00:00"));
    QVERIFY(r.player.isOpen()); // the device stays open after the end
    // At the end the controller takes the row the hook returns, so the row chosen during playback
    // is now selected and Play opens it.
    QCOMPARE(r.c.SelectedWavFile, m_b);
    r.c.MediaPlayerClick(PC::btPlay);
    QCOMPARE(r.player.FileName, m_b);
    QCOMPARE(r.c.progressMaximum(), qint64(4000));
    QCOMPARE(r.player.Position(), qint64(0));
}

void TestPlayer::endOnRowWithoutRecording() {
    Rig r;
    r.select(m_b);
    r.c.MediaPlayerClick(PC::btPlay);
    // The row changes without a select call, so only the hook reveals it. The 5000 ms run then
    // passes the 4000 ms end.
    r.currentRow = QString();
    r.run(5000);
    QCOMPARE(r.c.enabledButtons(), PC::kNoButtons);
    QCOMPARE(r.c.SelectedWavFile, QString());
}

// A report posted by a play that a later play replaced never ends the later one.
void TestPlayer::reportsOfOlderPlaysAreIgnored() {
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    const int first = r.player.currentPlay();
    // At 0 ms there is not more than 3000 ms behind, so Back does not move, but it still starts a
    // play with a new id.
    r.c.MediaPlayerClick(PC::btBack); // no seek, but a new play
    QVERIFY(r.player.currentPlay() != first);
    // A success report carrying the replaced play's id must leave the running play, its buttons
    // and its timer untouched.
    r.c.MediaPlayerNotify(first, MediaPlayer::Outcome::Successful);
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
    QVERIFY(r.c.timerEnabled());
}

void TestPlayer::openFailures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a recording") << QByteArray("hello") << true;
    QTest::newRow("cut after RIFF") << QByteArray("RIFF") << true;
}

// The reason reaches the error handler, nothing else changes, and the user can retry.
void TestPlayer::openFailures() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    // Each row gets its own file named from the data tag, with spaces turned into underscores; for
    // example, fail_not_a_recording.wav.
    const QString path =
        m_dir.filePath(QStringLiteral("fail_%1.wav").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile::remove(path);
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Rig r;
    r.select(path);
    r.c.MediaPlayerClick(PC::btPlay);
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors[0].contains(path), qPrintable(r.errors[0]));
    QVERIFY(r.errors[0].count('\n') >= 1); // the decoder's own reason on its own line
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.c.timerEnabled());
    QCOMPARE(r.c.timeText(), QStringLiteral("00:00"));
    QVERIFY(!r.player.isOpen());
    // The file turns up: the same Play works.
    QFile::remove(path);
    // Putting the 4000 ms PCM recording at the failed path shows that a failed open keeps the
    // selection, so another Play is enough.
    QVERIFY(QFile::copy(m_b, path));
    r.c.MediaPlayerClick(PC::btPlay);
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.c.enabledButtons(), PC::kPlayingButtons);
}

void TestPlayer::noAudioDevice() {
    Rig r;
    // The output is made unavailable before Play, so opening fails with this reason.
    r.out.setUnavailable(QStringLiteral("Nincs hangkimeneti eszköz."));
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(r.errors[0].contains(QStringLiteral("Nincs hangkimeneti eszköz.")));
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.c.timerEnabled());
    QVERIFY(!r.player.isOpen());
}

void TestPlayer::deviceFailsWhilePlaying() {
    Rig r;
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btPlay);
    r.run(1000);
    Q_EMIT r.out.failed(QStringLiteral("eszköz eltávolítva"));
    // The failure is handled once events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(r.errors[0].contains(QStringLiteral("eszköz eltávolítva")));
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
    QVERIFY(!r.c.timerEnabled());
}

void TestPlayer::progressBarSeek() {
    Rig r;
    r.select(m_a);
    // Seeking only acts on a running play; here the player is not even opened.
    r.c.seekTo(5000); // nothing plays: nothing happens
    QVERIFY(!r.player.isOpen());
    r.c.MediaPlayerClick(PC::btPlay);
    r.c.seekTo(6000);
    QCOMPARE(r.player.Position(), qint64(6000));
    QVERIFY(r.c.isPlaying());
    // Seek targets are clamped to the recording: 99 999 ms lands on the 10 000 ms end, and -5 ms
    // lands on 0.
    r.c.seekTo(99999);
    QCOMPARE(r.player.Position(), qint64(10000));
    r.c.seekTo(-5);
    QCOMPARE(r.player.Position(), qint64(0));
}

void TestPlayer::spaceTogglesAndDisabledButtonsDoNothing() {
    Rig r;
    // With nothing selected, Play is disabled, so the click opens nothing and reports no error.
    r.c.MediaPlayerClick(PC::btPlay); // no recording selected: disabled
    QVERIFY(!r.player.isOpen());
    QVERIFY(r.errors.isEmpty());
    r.select(m_a);
    r.c.MediaPlayerClick(PC::btStep); // not playing: disabled
    QVERIFY(!r.player.isOpen());
    // togglePlay starts a stopped recording and stops a playing one.
    r.c.togglePlay();
    QVERIFY(r.c.isPlaying());
    r.c.togglePlay();
    QVERIFY(!r.c.isPlaying());
    QCOMPARE(r.c.enabledButtons(), PC::kReadyButtons);
}

// The recording cell is opened as it stands: a recorder path in Windows form reaches
// the file through the drive mapping, letters in any case.
void TestPlayer::windowsPathsOpenThroughTheNativeBoundary() {
    QTemporaryDir drive;
    QVERIFY(QDir().mkpath(drive.filePath(QStringLiteral("Rec/Voicelogs"))));
    QVERIFY(QFile::copy(m_b, drive.filePath(QStringLiteral("Rec/Voicelogs/Call0815.wav"))));
    // Maps drive D: to the temporary directory, so the Windows-form path below resolves inside it.
    qputenv("DREVAN_DRIVE_D", drive.path().toLocal8Bit());
    Rig r;
    r.select(QStringLiteral("D:\\REC\\voicelogs\\call0815.WAV"));
    r.c.MediaPlayerClick(PC::btPlay);
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.c.progressMaximum(), qint64(4000));
    // The mapping is removed so that later tests see no drive D:.
    qunsetenv("DREVAN_DRIVE_D");
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"

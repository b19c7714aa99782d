/*
 * Checks that pressing Play when no sound device can be reached reports the reason through the
 * error hook, and that the report names the file. After each failure the controller must be left
 * ready, with its timer off and the player closed. main cuts the process off from any sound server
 * before the application object is built. The loop presses Play twice, so a failed attempt must
 * not block the next one.
 */
#include "SoundServer.h"
#include "TestRecordings.h"
#include "media/PlaybackController.h"
#include "media/QtAudioOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using namespace drevan::media;
using PC = PlaybackController;

// A machine without a sound device: Play reports why and stays ready for another try.
class TestNoDevice : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void playWithoutDevice() {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("a.wav"));
        QVERIFY(testrec::write(wav, {"", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1}, 1000));
        QtAudioOutput out;
        MediaPlayer player(out);
        PlaybackController c(player);
        QStringList errors;
        // Only the error hook is given, and each message is collected so the loop can expect
        // exactly one new error per press.
        c.setHooks({[&](const AppError& e) { errors << e.message(); }, {}});
        c.StringGrid_CallsSelectCell(wav);
        for (int attempt = 0; attempt < 2; ++attempt) {
            c.MediaPlayerClick(PC::btPlay);
            QCOMPARE(errors.size(), attempt + 1);
            QVERIFY2(errors.last().contains(QStringLiteral("Nincs hangkimeneti eszköz")),
                     qPrintable(errors.last()));
            QVERIFY(errors.last().contains(QStringLiteral("a.wav")));
            QCOMPARE(c.enabledButtons(), PC::kReadyButtons);
            QVERIFY(!c.timerEnabled());
            QVERIFY(!player.isOpen());
        }
    }
};

int main(int argc, char** argv) {
    // No sound server is reachable, and none may be started behind the test's back.
    QTemporaryDir config;
    testsupport::cutOffSoundServer(config.path());
    QCoreApplication app(argc, argv);
    TestNoDevice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_nodevice.moc"

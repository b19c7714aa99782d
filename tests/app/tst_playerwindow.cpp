/*
 * Plays a listed call end to end in the real main window through the sound server, with no clock
 * output in between. initTestCase stops every test when the server is unusable. The test then
 * builds a two-call list, selects the call with a recording, and finds the four player buttons by
 * accessible name. It waits in real time for the time label and progress bar to advance, for the
 * end to reset them, and for Space on the list to start and stop playback.
 */
#include "../media/TestRecordings.h"
#include "SoundServer.h"

#include "FindChild.h"
#include "app/core/RecorderClient.h"
#include "app/ui/CallListPage.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PlayerPanel.h"
#include "calls/ListBuilder.h"

#include <QAccessible>
#include <QAudioDevice>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace drevan;

// The main window plays a listed call through the sound server, driven as a user or an
// assistive tool would: buttons found by their accessible names, the time read from the
// status bar. Needs the sound server scripts/test.sh starts; its absence fails.
class TestPlayerWindow : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Fails up front with the server's reason instead of timing out later.
    void initTestCase() {
        const QString why = testsupport::soundServerProblem();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void playsTheSelectedCall() {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("call0815.wav"));
        QVERIFY(testrec::write(wav, {"", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1}, 2500, true));
        MainWindow w;
        w.show();
        calls::HandOver lists;
        for (const QString& name : {QStringLiteral("call0900"), QStringLiteral("call0815")}) {
            lists.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,2024. 03. 10.").arg(name);
            lists.ends << QStringLiteral("E,1,11,x,%1").arg(name);
        }
        lists.audioFiles << wav;
        w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
        QVERIFY(w.callListPage()->selectListedRow(
            w.client().callList().model()->findFile(QStringLiteral("0815"))));

        // Finds a tool button by accessible name, as an assistive tool would; null when none
        // matches.
        auto byName = [&](const QString& name) {
            for (QToolButton* b : w.findChildren<QToolButton*>())
                if (QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name) == name) return b;
            return static_cast<QToolButton*>(nullptr);
        };
        QToolButton* play = byName(QStringLiteral("Lejátszás"));
        QToolButton* stop = byName(QStringLiteral("Megállítás"));
        QVERIFY(play && stop && byName(QStringLiteral("Előre 3 mp")) &&
                byName(QStringLiteral("Vissza 3 mp")));
        QLabel* time = child<QLabel>(w, "StatusPanel4");
        QCOMPARE(QAccessible::queryAccessibleInterface(time)->text(QAccessible::Name),
                 QStringLiteral("00:00"));

        QVERIFY(play->isEnabled() && !stop->isEnabled());
        play->click();
        QVERIFY(stop->isEnabled() && !play->isEnabled());
        // The maximum is the recording's 2500 ms length.
        QCOMPARE(child<QProgressBar>(w, "StatusPanel5")->maximum(), 2500);
        // Waits up to 3 s of real playback for the first second to show.
        QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("00:01"), 3000);
        QCOMPARE(QAccessible::queryAccessibleInterface(time)->text(QAccessible::Name),
                 QStringLiteral("00:01"));
        QVERIFY(child<QProgressBar>(w, "StatusPanel5")->value() >= 1000);
        // The end: the display resets and Play is the one button.
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 5000);
        QVERIFY(!stop->isEnabled());
        QCOMPARE(time->text(), QStringLiteral("00:00"));
        QCOMPARE(child<QProgressBar>(w, "StatusPanel5")->value(), 0);
        // Space on the list plays again, and stops.
        child<QTableView>(w, "StringGrid_Calls")->setFocus();
        QTest::keyClick(child<QTableView>(w, "StringGrid_Calls"), Qt::Key_Space);
        QVERIFY(stop->isEnabled());
        QTest::keyClick(child<QTableView>(w, "StringGrid_Calls"), Qt::Key_Space);
        QVERIFY(play->isEnabled() && !stop->isEnabled());
        w.close();
        // Closing the window closes the playback device.
        QVERIFY(!w.playerPanel()->controller().player().isOpen());
    }
};

int main(int argc, char** argv) {
    QTemporaryDir config;
    // Done before QApplication exists, so the test cannot start a sound server of its own; one
    // must already be running.
    testsupport::forbidSoundServerStart(config.path());
    QApplication app(argc, argv);
    TestPlayerWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerwindow.moc"

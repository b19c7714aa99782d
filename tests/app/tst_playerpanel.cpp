/*
 * Tests the player panel against a call list shown in a table view, plus a time label and progress
 * bar that the panel is attached to. Playback runs on a clock output that moves only when the test
 * calls run. Each test builds a fresh Rig and selects rows by call number. It then drives the
 * panel through buttons, keys, mouse events or replaced copy dialogs. It checks the enabled-button
 * mask, the shown time, the progress bar, the waveform view and the controller's selected file.
 * The last test checks the same panel inside the main window.
 */
#include "../media/TestRecordings.h"

#include "FindChild.h"
#include "app/core/RecorderClient.h"
#include "app/ui/CallListPage.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PlayerPanel.h"
#include "app/ui/WaveformView.h"
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "calls/ui/CallListView.h"
#include "media/ClockAudioOutput.h"
#include "platform/NativePath.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

using namespace drevan;
using PC = media::PlaybackController;

namespace {
// A call list of three calls, the first two with recordings, shown in a view, and the
// player panel on a clock-driven output.
struct Rig {
    // Declared first, so it is destroyed last, after the panel and list that refer to its files.
    QTemporaryDir dir;
    calls::CallList list;
    QTableView view;
    QLabel time{QStringLiteral("00:00")};
    QProgressBar progress;
    PlayerPanel* panel;
    // Declared after the view, label and progress bar, so it, and the panel given it as parent, go
    // away before the widgets the panel is attached to.
    QWidget host;
    // Messages passed to the error callback given to attach; the copy test expects none.
    QStringList errors;
    // Paths of c0.wav and c1.wav, indexed by call number; call 2 never gets a file.
    QStringList files;

    Rig() {
        // Starts on the 0–100 scale that filter progress uses; a loaded recording replaces the
        // maximum with its length in milliseconds.
        progress.setRange(0, 100);
        panel = new PlayerPanel(&host, std::make_unique<media::ClockAudioOutput>());
        for (int i = 0; i < 2; ++i) {
            files << dir.filePath(QStringLiteral("c%1.wav").arg(i));
            // Mono 8 kHz 16-bit WAV whose last argument is the length in milliseconds: c0 lasts
            // 6000 ms and c1 8000 ms, matching the progress maximum of 8000 and c1's 64000
            // envelope frames.
            testrec::write(files.last(), {"", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1}, 6000 + 2000 * i);
        }
        calls::setupCallListView(&view, list.model());
        build({0, 1, 2});
        // The list is already built, so the panel is attached to a populated view with every
        // button still disabled.
        panel->attach(&view, &time, &progress, [this](const AppError& e) { errors << e.message(); });
    }
    // Calls c<i> on 2024-03-0<i+1>; c2 has no recording.
    void build(std::initializer_list<int> which) {
        calls::HandOver h;
        for (int i : which) {
            // Each start line carries the number 06<i> that rowOf matches, and the call's
            // formatted date.
            h.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,%2")
                            .arg(i)
                            .arg(calls::formatCallDate(QDate(2024, 3, 1 + i)));
            // The end line names the recording c<i>; c2 names a file that was never written.
            h.ends << QStringLiteral("E,1,11,x,c%1").arg(i);
        }
        // Both recording files are handed over on every build, so only a call's end line decides
        // whether it has a recording.
        for (const QString& f : files)
            h.audioFiles << f;
        // Rebuilds the same model in place; the panel and view stay attached, which the rebuild
        // test relies on.
        list.buildCallList(std::move(h), 0xFFFFFFFFu, false);
    }
    // Rows move between builds, so calls are found by the number column rather than by order; -1
    // when the call is not listed.
    int rowOf(int call) const {
        for (int r = 0; r < list.model()->rowCount(); ++r)
            if (list.model()->text(r, calls::ColNumber) == QStringLiteral("06%1").arg(call)) return r;
        return -1;
    }
    // A call that is not listed gives an invalid index, clearing the current row.
    void select(int call) { view.setCurrentIndex(list.model()->index(rowOf(call), calls::ColDate)); }
    // The cast holds because the Rig's constructor gives the panel a ClockAudioOutput.
    media::ClockAudioOutput& out() { return static_cast<media::ClockAudioOutput&>(panel->output()); }
    // Advances the clock, lets queued events run, then delivers one controller tick directly so
    // the display updates without waiting for wall-clock time; with the timer off no tick is sent.
    void run(qint64 ms) {
        out().advance(ms);
        QCoreApplication::processEvents();
        if (panel->controller().timerEnabled()) panel->controller().Player_timerTimer();
    }
    // Bitmask of enabled buttons built from the controller's own flags, so it compares directly
    // with kNoButtons, kReadyButtons and kPlayingButtons.
    unsigned shown() const {
        return (child<QToolButton>(*panel, "btPlay")->isEnabled() ? unsigned(PC::btPlay) : 0u) |
               (child<QToolButton>(*panel, "btStop")->isEnabled() ? unsigned(PC::btStop) : 0u) |
               (child<QToolButton>(*panel, "btStep")->isEnabled() ? unsigned(PC::btStep) : 0u) |
               (child<QToolButton>(*panel, "btBack")->isEnabled() ? unsigned(PC::btBack) : 0u);
    }
    // Space on the list view toggles playback of the current call, as the tests below show.
    void space() { QTest::keyClick(&view, Qt::Key_Space); }
};
} // namespace

class TestPlayerPanel : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void buttonsForKeyboardAndAssistiveTools();
    void rowSelectionDrivesButtons();
    void playingShowsTimeAndKeepsRecording();
    void rebuildKeepsTheCallAndEndFollowsIt();
    void filteringSharesTheProgressPanel();
    void progressBarClickSeeks();
    void waveformFollowsTheSelection();
    void waveformClickSeeksWhilePlaying();
    void undecodableRecordingShowsNoWaveform();
    void saveDialogSettings();
    void copyStartsOnDriveC();
    void copy_data();
    void copy();
    void mainWindowHostsThePlayer();
};

void TestPlayerPanel::buttonsForKeyboardAndAssistiveTools() {
    Rig r;
    const std::pair<QToolButton*, QString> buttons[] = {
        {child<QToolButton>(*r.panel, "btPlay"), QStringLiteral("Lejátszás")},
        {child<QToolButton>(*r.panel, "btStop"), QStringLiteral("Megállítás")},
        {child<QToolButton>(*r.panel, "btStep"), QStringLiteral("Előre 3 mp")},
        {child<QToolButton>(*r.panel, "btBack"), QStringLiteral("Vissza 3 mp")}};
    // Each button carries the same text as accessible name and tooltip, is reachable by Tab, and
    // starts disabled.
    for (const auto& [b, name] : buttons) {
        QCOMPARE(b->accessibleName(), name);
        QCOMPARE(b->toolTip(), name);
        QVERIFY(b->focusPolicy() & Qt::TabFocus);
        QVERIFY(!b->isEnabled());
    }
    QCOMPARE(child<QPushButton>(*r.panel, "Button_Savefile")->toolTip(),
             QStringLiteral("Másolat készítése a felvételről"));
}

void TestPlayerPanel::rowSelectionDrivesButtons() {
    Rig r;
    r.select(2); // no recording
    QCOMPARE(r.shown(), PC::kNoButtons);
    r.select(0);
    // A row with a recording offers Play, and the controller takes that row's file.
    QCOMPARE(r.shown(), PC::kReadyButtons);
    QCOMPARE(r.panel->controller().SelectedWavFile, r.files[0]);
    // The button is pressed from the keyboard.
    child<QToolButton>(*r.panel, "btPlay")->setFocus();
    QTest::keyClick(child<QToolButton>(*r.panel, "btPlay"), Qt::Key_Space);
    QCOMPARE(r.shown(), PC::kPlayingButtons);
}

void TestPlayerPanel::playingShowsTimeAndKeepsRecording() {
    Rig r;
    r.select(1);
    r.space(); // Space on the list plays the selected call
    QCOMPARE(r.shown(), PC::kPlayingButtons);
    // The maximum is c1's length in milliseconds.
    QCOMPARE(r.progress.maximum(), 8000);
    r.run(3500);
    // 3500 ms shows as 00:03, with seconds truncated, while the bar holds the exact milliseconds.
    QCOMPARE(r.time.text(), QStringLiteral("00:03"));
    QCOMPARE(r.progress.value(), 3500);
    r.select(2); // another row while playing: nothing changes
    QCOMPARE(r.shown(), PC::kPlayingButtons);
    QCOMPARE(r.panel->controller().SelectedWavFile, r.files[1]);
    child<QToolButton>(*r.panel, "btBack")->click();
    r.run(0);
    // Back steps 3000 ms: 3500 − 3000 = 500, visible after the zero-length run delivers a tick.
    QCOMPARE(r.progress.value(), 500);
    r.space(); // and stops
    QCOMPARE(r.time.text(), QStringLiteral("00:00"));
    QCOMPARE(r.progress.value(), 0);
    // Stopped, the current row decides again: row 2 has no recording.
    QCOMPARE(r.shown(), PC::kNoButtons);
    QCOMPARE(r.panel->controller().SelectedWavFile, QString());
}

void TestPlayerPanel::rebuildKeepsTheCallAndEndFollowsIt() {
    Rig r;
    r.select(1);
    // Rows are reordered, and the view must keep call 1 current by identity, not by row number.
    r.build({2, 1, 0}); // a new build: the row stays on call 1
    QCOMPARE(r.view.currentIndex().row(), r.rowOf(1));
    QCOMPARE(r.panel->controller().SelectedWavFile, r.files[1]);
    child<QToolButton>(*r.panel, "btPlay")->click();
    r.select(0);
    r.build({0, 2}); // call 1 is gone while it plays: playback goes on
    QCOMPARE(r.shown(), PC::kPlayingButtons);
    // 9000 ms passes c1's 8000 ms end; playback finishes and the panel re-reads the current row,
    // now call 0.
    r.run(9000); // the end
    QCOMPARE(r.shown(), PC::kReadyButtons);
    QCOMPARE(r.panel->controller().SelectedWavFile, r.files[0]); // the row current now
    r.build({2}); // the current call is gone, nothing plays: cleared
    QCOMPARE(r.panel->controller().SelectedWavFile, QString());
    QCOMPARE(r.shown(), PC::kNoButtons);
}

void TestPlayerPanel::filteringSharesTheProgressPanel() {
    Rig r;
    r.select(1);
    child<QToolButton>(*r.panel, "btPlay")->click();
    r.run(1000);
    r.list.filterSelect(calls::FilterMenu::Days, 1); // filtering runs while it plays
    QCOMPARE(r.progress.maximum(), 8000);            // the recording's scale is back
    r.run(1000);
    // 1000 + 1000 ms: the clock kept running through the filter.
    QCOMPARE(r.progress.value(), 2000);
    // Filter progress takes over the bar on a 0–100 scale until filterFinished.
    r.panel->showFilterProgress(0);
    QCOMPARE(r.progress.maximum(), 100);
    r.panel->showFilterProgress(40);
    r.run(100); // ticks leave the filter's panel alone
    QCOMPARE(r.progress.value(), 40);
    r.panel->filterFinished();
    // filterFinished hands the bar back on the recording's scale.
    QCOMPARE(r.progress.maximum(), 8000);
}

void TestPlayerPanel::progressBarClickSeeks() {
    Rig r;
    // On a 200-pixel bar with c1's 8000 ms, x = 150 gives 150/200 × 8000 = 6000 and x = 50 gives
    // 2000.
    r.progress.resize(200, 16);
    r.select(1);
    QTest::mouseClick(&r.progress, Qt::LeftButton, {}, QPoint(100, 8)); // not playing: nothing
    QVERIFY(!r.panel->controller().isPlaying());
    child<QToolButton>(*r.panel, "btPlay")->click();
    // A press alone seeks; no release is needed, and playback continues.
    QTest::mousePress(&r.progress, Qt::LeftButton, {}, QPoint(150, 8));
    QCOMPARE(r.panel->controller().player().Position(), qint64(6000));
    QVERIFY(r.panel->controller().isPlaying());
    // A drag follows the mouse.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 8), r.progress.mapToGlobal(QPointF(50, 8)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The move carries LeftButton as held, so the bar treats it as a drag.
    QApplication::sendEvent(&r.progress, &move);
    QCOMPARE(r.panel->controller().player().Position(), qint64(2000));
}

// The waveform belongs to the recording the player would play; another row drops the
// work on the previous one, and a row without a recording shows none.
void TestPlayerPanel::waveformFollowsTheSelection() {
    Rig r;
    WaveformView* wave = child<WaveformView>(*r.panel, "Waveform");
    QVERIFY(wave);
    QVERIFY(!wave->accessibleName().isEmpty());
    r.select(0);
    QCOMPARE(wave->recording(), paths::toNative(r.files[0]));
    // The second selection comes before the first envelope can finish, and only the later
    // recording may be shown.
    r.select(1); // before the first is done
    QCOMPARE(wave->recording(), paths::toNative(r.files[1]));
    // The envelope arrives later, so QTRY polls for it.
    QTRY_VERIFY(wave->hasEnvelope());
    QVERIFY(!wave->isLoading());
    // 8 s at 8000 Hz gives 64000 frames.
    QCOMPARE(wave->envelope()->frames, qint64(8 * 8000));
    QCOMPARE(wave->envelope()->points.size(), size_t(WaveformView::kPoints));
    QVERIFY(wave->envelope()->points[100].max > 10000); // the test tones
    r.select(2);
    QVERIFY(wave->recording().isEmpty());
    QVERIFY(!wave->hasEnvelope());
    // -1.0 means no playback position is drawn.
    QCOMPARE(wave->position(), -1.0);
}

void TestPlayerPanel::waveformClickSeeksWhilePlaying() {
    Rig r;
    WaveformView* wave = child<WaveformView>(*r.panel, "Waveform");
    // 200 pixels wide: x = 150 maps to 6000 of c1's 8000 ms, as on the progress bar.
    wave->resize(200, 40);
    r.select(1);
    QTRY_VERIFY(wave->hasEnvelope());
    QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(100, 20)); // not playing: nothing
    QVERIFY(!r.panel->controller().isPlaying());
    QCOMPARE(r.panel->controller().player().Position(), qint64(0));
    child<QToolButton>(*r.panel, "btPlay")->click();
    QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(150, 20)); // the progress bar's seek
    QCOMPARE(r.panel->controller().player().Position(), qint64(6000));
    QVERIFY(r.panel->controller().isPlaying());
    r.run(500);
    QCOMPARE(wave->position(), double(r.panel->controller().progressPosition()) /
                                   double(r.panel->controller().progressMaximum()));
    // After 500 ms more the position is 6500 / 8000 = 0.8125, inside the checked bounds.
    QVERIFY(wave->position() > 0.74 && wave->position() < 0.9);
    // Another row while playing changes nothing of the playing recording's waveform.
    r.select(0);
    QCOMPARE(wave->recording(), paths::toNative(r.files[1]));
    child<QToolButton>(*r.panel, "btStop")->click();
    // Stopping removes the position marker.
    QCOMPARE(wave->position(), -1.0);
}

void TestPlayerPanel::undecodableRecordingShowsNoWaveform() {
    Rig r;
    QFile junk(r.files[0]);
    // 2048 bytes of 'x' replace c0's content so it cannot be decoded.
    QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(2048, 'x'));
    junk.close();
    QSignalSpy changed(child<WaveformView>(*r.panel, "Waveform"), &WaveformView::envelopeChanged);
    r.select(0);
    // A single envelopeChanged marks the end of loading, which yields no envelope.
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(!child<WaveformView>(*r.panel, "Waveform")->hasEnvelope());
    // The player's own rules stand: Play is offered, as for any row with a recording cell.
    QCOMPARE(r.shown(), unsigned(PC::kReadyButtons));
}

// The standard save dialog: its title, filter, proposal, a folder that exists, and no
// overwrite question of its own.
void TestPlayerPanel::saveDialogSettings() {
    QWidget parent;
    QString title, folder, file;
    QStringList filters;
    // Starts true so a callback that never runs fails the overwrite check.
    bool confirmsOverwrite = true;
    // Noted in the callback, compared once the dialog is closed.
    QTimer::singleShot(0, &parent, [&] {
        // The zero-delay timer fires inside the modal dialog's own event loop while chooseFile is
        // still blocked.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Any other modal window is closed so the test cannot hang, and the marker title fails the
        // title check.
        if (!dialog) {
            title = QStringLiteral("(no file dialog)");
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        file = dialog->selectedFiles().value(0);
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // Rejecting makes chooseFile return an empty string.
        dialog->reject();
    });
    const QString chosen =
        CopyDialogs::standard().chooseFile(&parent, QDir::homePath(), QStringLiteral("Copy_a.wav"));
    QVERIFY(chosen.isEmpty()); // cancelled
    QCOMPARE(title, QStringLiteral("Másolat készítése a hangfelvételről"));
    QCOMPARE(filters, QStringList{QStringLiteral("Audio file (*.wav)")});
    QCOMPARE(folder, QDir(QDir::homePath()).absolutePath());
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Copy_a.wav"));
    QVERIFY(!confirmsOverwrite);
}

// The dialog opens on drive C: where it is mapped to a folder, else in the home folder.
void TestPlayerPanel::copyStartsOnDriveC() {
    Rig r;
    r.select(0);
    QString folder;
    // The file chooser is replaced, so no dialog opens; it records the proposed folder and
    // cancels.
    r.panel->copyDialogs.chooseFile = [&](QWidget*, const QString& f, const QString&) {
        folder = f;
        return QString();
    };
    // The environment variable maps drive C to the temporary folder.
    qputenv("DREVAN_DRIVE_C", QFile::encodeName(r.dir.path()));
    child<QPushButton>(*r.panel, "Button_Savefile")->click();
    QCOMPARE(QDir(folder).absolutePath(), QDir(r.dir.path()).absolutePath());
    // A folder that does not exist makes the panel fall back to the home folder.
    qputenv("DREVAN_DRIVE_C", QFile::encodeName(r.dir.filePath(QStringLiteral("no-such-drive"))));
    child<QPushButton>(*r.panel, "Button_Savefile")->click();
    QCOMPARE(folder, QDir::homePath());
    // Unset so later tests see no mapping.
    qunsetenv("DREVAN_DRIVE_C");
}

void TestPlayerPanel::copy_data() {
    QTest::addColumn<QString>("target"); // relative to the test folder; "" cancels
    QTest::addColumn<bool>("exists");    // the target file exists before
    QTest::addColumn<bool>("agree");     // the answer to the question
    QTest::addColumn<int>("questions");  // questions asked
    QTest::addColumn<bool>("copied");    // the target holds the recording afterwards
    QTest::newRow("new file") << "out/Copy_c0.wav" << false << true << 0 << true;
    // An empty chooser result cancels before any question is asked.
    QTest::newRow("cancelled") << "" << false << true << 0 << false;
    QTest::newRow("existing, replaced") << "out/Copy_c0.wav" << true << true << 1 << true;
    QTest::newRow("existing, kept") << "out/Copy_c0.wav" << true << false << 1 << false;
    // A target in a missing folder costs one question, whose answer decides whether the folder is
    // made and the copy done.
    QTest::newRow("missing folder, made") << "new/dir/Copy_c0.wav" << false << true << 1 << true;
    QTest::newRow("missing folder, refused") << "new/dir/Copy_c0.wav" << false << false << 1 << false;
}

void TestPlayerPanel::copy() {
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(bool, agree);
    QFETCH(int, questions);
    QFETCH(bool, copied);
    Rig r;
    // out exists for every row, so only the new/dir rows meet a missing folder.
    QDir(r.dir.path()).mkpath(QStringLiteral("out"));
    // An empty target stays an empty path, which the chooser returns as a cancel.
    const QString path = target.isEmpty() ? QString() : r.dir.filePath(target);
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString proposal;
    int asked = 0;
    r.panel->copyDialogs.chooseFile = [&](QWidget*, const QString& folder, const QString& name) {
        proposal = name;
        // QVERIFY returns from the enclosing function, so it sits in a void lambda; a failure is
        // recorded and the chooser still returns the path.
        [&] { QVERIFY(QFileInfo(folder).isDir()); }();
        return path;
    };
    r.panel->copyDialogs.confirm = [&](QWidget*, const QString&, const QString&) {
        ++asked;
        return agree;
    };
    r.select(2); // no recording: nothing is asked
    child<QPushButton>(*r.panel, "Button_Savefile")->click();
    // The chooser was never called for the row without a recording.
    QVERIFY(proposal.isEmpty());
    r.select(0);
    child<QPushButton>(*r.panel, "Button_Savefile")->click();
    // The proposal is Copy_ followed by the recording's file name.
    QCOMPARE(proposal, QStringLiteral("Copy_c0.wav"));
    QCOMPARE(asked, questions);
    QVERIFY(r.errors.isEmpty());
    QFile original(r.files[0]);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QFile result(path);
    // The cancelled row has no file to open, so read is false and copied must be false.
    const bool read = !path.isEmpty() && result.open(QIODevice::ReadOnly);
    QCOMPARE(read && result.readAll() == original.readAll(), copied);
    if (exists && !copied) {
        // Rewinds after the comparison's readAll; a kept file must still hold its old content.
        result.seek(0);
        QCOMPARE(result.readAll(), QByteArray("old"));
    }
}

// The player sits in the call-list panel of the navigation bar, and a jump to a call
// makes its recording the selected one.
void TestPlayerPanel::mainWindowHostsThePlayer() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("call0815.wav"));
    // A 1000 ms GSM 6.10 recording.
    QVERIFY(testrec::write(file, {"", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1}, 1000));
    MainWindow w;
    PlayerPanel* panel = w.playerPanel();
    QVERIFY(panel);
    // The panel must sit inside the first page of the navigation toolbox.
    QVERIFY(child<QToolBox>(w, "AdvNavBar")->widget(0)->isAncestorOf(panel));
    QCOMPARE(panel->objectName(), QStringLiteral("MediaPlayer"));
    calls::HandOver lists;
    // Two calls; only call0815's end line names the one file handed over.
    for (const QString& name : {QStringLiteral("call0900"), QStringLiteral("call0815")}) {
        lists.starts << QStringLiteral("S,0,0,10:00,T: 06%1,x,2024. 03. 10.").arg(name);
        lists.ends << QStringLiteral("E,1,11,x,%1").arg(name);
    }
    lists.audioFiles << file;
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
    const int row = w.client().callList().model()->findFile(QStringLiteral("0815"));
    // Selecting through the call-list page must reach the panel.
    QVERIFY(w.callListPage()->selectListedRow(row));
    QCOMPARE(panel->controller().SelectedWavFile, file);
    QVERIFY(child<QToolButton>(*panel, "btPlay")->isEnabled());
    // The status-bar label is the panel's time label.
    QCOMPARE(child<QLabel>(w, "StatusPanel4")->text(), QStringLiteral("00:00"));
    w.close(); // the close steps close the device
    QVERIFY(!panel->controller().player().isOpen());
}

QTEST_MAIN(TestPlayerPanel)
#include "tst_playerpanel.moc"

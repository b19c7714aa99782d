/*
 * Turns row selections, button clicks, end reports and timer ticks into the enabled buttons,
 * progress and time text, and emits displayChanged() after each change. Play opens the selected
 * file and starts the 100 ms tick. Stop, an end report or a failed restart resets the display and
 * lets the current row decide again. Errors reach the application only through the reportError
 * hook.
 */
#include "media/PlaybackController.h"

namespace drevan::media {

PlaybackController::PlaybackController(MediaPlayer& player, QObject* parent)
    : QObject(parent), m_player(player) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackController::Player_timerTimer);
    connect(&m_player, &MediaPlayer::notify, this, &PlaybackController::MediaPlayerNotify);
    // Player errors are wrapped as general application errors and passed to the hook.
    connect(&m_player, &MediaPlayer::error, this,
            [this](const QString& message) { report(AppError(AppError::Kind::General, message)); });
}

// Minutes do not wrap at an hour and get at least two digits: 59 999 ms gives 00:59, and 6 000 000
// ms gives 100:00.
QString PlaybackController::formatTime(qint64 ms) {
    const qint64 minutes = ms / 60000;
    const qint64 seconds = (ms / 1000) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

void PlaybackController::StringGrid_CallsSelectCell(const std::optional<QString>& recordingCell) {
    // While playing, a new row is ignored, so SelectedWavFile keeps naming the file being played.
    if (isPlaying()) return;
    SelectedWavFile = recordingCell.value_or(QString());
    m_buttons = SelectedWavFile.isEmpty() ? kNoButtons : kReadyButtons;
    Q_EMIT displayChanged();
}

void PlaybackController::MediaPlayerClick(Button button) {
    if (!(m_buttons & button)) return; // a disabled button does nothing
    switch (button) {
    case btPlay:
        play();
        break;
    case btStop:
        // The order is Stop, Rewind, Close, then reselect, so the selection changes only once the
        // player no longer reports Playing.
        m_buttons = kReadyButtons;
        m_player.Stop();
        m_player.Rewind();
        m_player.Close();
        resetDisplay();
        reselect();
        break;
    case btStep:
        step(kStepMs);
        break;
    case btBack:
        step(-kStepMs);
        break;
    }
    Q_EMIT displayChanged();
}

void PlaybackController::play() {
    m_player.FileName = SelectedWavFile;
    Status started = m_player.Open();
    if (started) {
        // A failed Play replaces the Open status, so one check covers both.
        if (const Result<int> play = m_player.Play(); !play) started = play.failure();
    }
    if (!started) {
        // Nothing visible has changed yet: Play stays the one button, the timer stays off.
        m_player.Close();
        report(started.toAppError());
        return;
    }
    // The length read here bounds every later step and seek.
    m_progressMax = m_player.Length();
    m_buttons = kPlayingButtons;
    m_timer.start();
}

void PlaybackController::step(qint64 delta) {
    m_player.Wait = true;
    const qint64 position = m_player.Position();
    if (delta > 0) {
        // The length read at Play bounds the step; short of it there is no seek.
        if (m_progressMax >= position + delta) m_player.Seek(position + delta);
    } else if (position + delta > 0) {
        // Back from 2000 ms would reach -1000, so there is no seek and playing goes on from where
        // it was; from 5000 ms it seeks to 2000.
        m_player.Seek(position + delta);
    }
    m_player.Wait = false;
    playOn();
}

void PlaybackController::seekTo(qint64 ms) {
    if (!isPlaying()) return;
    // Out-of-range requests are clamped: -500 ms seeks to 0, and anything past the length seeks to
    // the length.
    m_player.Seek(std::clamp<qint64>(ms, 0, m_progressMax));
    playOn();
    Q_EMIT displayChanged();
}

void PlaybackController::playOn() {
    m_timer.start();
    // A failed restart leaves nothing playing, so the display returns to ready and the current row
    // decides again.
    if (const Result<int> play = m_player.Play(); !play) {
        m_player.Close();
        resetDisplay();
        reselect();
        report(play.toAppError());
    }
}

void PlaybackController::togglePlay() {
    // This goes through MediaPlayerClick, so the enabled-button check applies.
    if (isPlaying())
        MediaPlayerClick(btStop);
    else if (m_buttons & btPlay)
        MediaPlayerClick(btPlay);
}

void PlaybackController::MediaPlayerNotify(int play, MediaPlayer::Outcome outcome) {
    if (play != m_player.currentPlay()) return; // a report of an older play
    using O = MediaPlayer::Outcome;
    // A device that fails in the middle leaves nothing playing: shown as stopped.
    const bool ended =
        outcome == O::Successful || outcome == O::Failure || (outcome == O::Aborted && !isPlaying());
    // An Aborted report while the mode is still Playing changes nothing.
    if (!ended) return;
    resetDisplay();
    reselect();
    Q_EMIT displayChanged();
}

void PlaybackController::Player_timerTimer() {
    const qint64 p = m_player.Position();
    m_progressPos = p;
    m_timeText = formatTime(p);
    Q_EMIT displayChanged();
}

void PlaybackController::closeDevice() {
    // The tick stops first, so no later tick reads the position of a closed player.
    m_timer.stop();
    m_player.Close();
}

void PlaybackController::resetDisplay() {
    m_timer.stop();
    m_buttons = kReadyButtons;
    m_progressPos = 0;
    m_timeText = QStringLiteral("00:00");
}

void PlaybackController::reselect() {
    // The selection follows the call: once nothing plays, the current row decides again.
    if (m_hooks.currentRecording) StringGrid_CallsSelectCell(m_hooks.currentRecording());
}

void PlaybackController::report(const AppError& error) {
    // Without a reportError hook, the error is dropped.
    if (m_hooks.reportError) m_hooks.reportError(error);
}

} // namespace drevan::media

#pragma once
// The call list's player without widgets: the selected recording, the four buttons'
// handlers, the end report, the 100 ms running-time tick and the enabled buttons, the
// running time and the progress that the window shows. The window forwards the row
// selection and the clicks and shows displayChanged(); errors go to the error handler.
#include "media/MediaPlayer.h"
#include "platform/Errors.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace drevan::media {

class PlaybackController : public QObject {
    Q_OBJECT
  public:
    enum Button : unsigned { btPlay = 1, btStop = 2, btStep = 4, btBack = 8 };
    // The three sets of enabled buttons.
    static constexpr unsigned kNoButtons = 0;
    static constexpr unsigned kReadyButtons = btPlay;
    static constexpr unsigned kPlayingButtons = btStop | btStep | btBack;
    static constexpr qint64 kStepMs = 3000;

    struct Hooks {
        std::function<void(const AppError&)> reportError; // the application's error handler
        // The recording cell of the call list's current row; nullopt when no row is current.
        std::function<std::optional<QString>()> currentRecording;
    };

    explicit PlaybackController(MediaPlayer& player, QObject* parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The recording of the row selected last while nothing was playing.
    QString SelectedWavFile;

    // A row became current: its recording cell (nullopt when no row is current).
    void StringGrid_CallsSelectCell(const std::optional<QString>& recordingCell);
    void MediaPlayerClick(Button button);
    void MediaPlayerNotify(int play, MediaPlayer::Outcome outcome);
    void Player_timerTimer();

    // A click or drag on the progress bar while playing: plays on from there.
    void seekTo(qint64 ms);
    // Space on the call list: Stop while playing, else Play when it is enabled.
    void togglePlay();
    // The main window closes: the device is closed.
    void closeDevice();

    unsigned enabledButtons() const { return m_buttons; }
    bool timerEnabled() const { return m_timer.isActive(); }
    qint64 progressMaximum() const { return m_progressMax; }
    qint64 progressPosition() const { return m_progressPos; }
    QString timeText() const { return m_timeText; }
    bool isPlaying() const { return m_player.mode() == MediaPlayer::Mode::Playing; }
    MediaPlayer& player() { return m_player; }

    // "%.2d:%.2d" of whole minutes and seconds: 3 907 000 ms is 65:07.
    static QString formatTime(qint64 ms);

  Q_SIGNALS:
    void displayChanged();

  private:
    void play();
    void step(qint64 delta);
    void playOn();
    void resetDisplay();
    void reselect();
    void report(const AppError& error);

    MediaPlayer& m_player;
    Hooks m_hooks;
    QTimer m_timer;
    unsigned m_buttons = kNoButtons;
    qint64 m_progressMax = 100;
    qint64 m_progressPos = 0;
    QString m_timeText = QStringLiteral("00:00");
};

} // namespace drevan::media

#pragma once
// The four-button player under "Lejátszás" in the call-list panel of the navigation bar,
// with the copy button. It shows the player's state (enabled buttons, the running time
// in the status bar's time panel, the progress panel) and forwards the user's actions:
// the call list's current row, the buttons, Space on the call list, and a click or drag
// on the progress bar. The rules live in media::PlaybackController.
#include "app/ui/SaveRecordingCopy.h"
#include "media/PlaybackController.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace drevan {

class WaveformView;

class PlayerPanel : public QWidget {
    Q_OBJECT
  public:
    // Plays through `output`; without one, through the desktop's audio system.
    explicit PlayerPanel(QWidget* parent = nullptr, std::unique_ptr<media::AudioOutput> output = nullptr);
    ~PlayerPanel() override;

    // The call list whose current row is played, the status bar's time and progress
    // panels, and the error handler.
    void attach(QTableView* calls, QLabel* timePanel, QProgressBar* progress,
                std::function<void(const AppError&)> reportError);

    // The filtering drives the shared progress panel on a scale of 100 while it runs;
    // afterwards the panel shows the player's state again: a playing recording's place
    // on its own scale, or an empty bar.
    void showFilterProgress(int percent);
    void filterFinished();

    void Button_SavefileClick();
    CopyDialogs copyDialogs = CopyDialogs::standard();

    media::PlaybackController& controller() { return *m_controller; }
    media::AudioOutput& output() { return *m_output; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showState();
    void selectCurrentRow();
    std::optional<QString> currentRecording() const;

    QToolButton* m_play = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_step = nullptr;
    QToolButton* m_back = nullptr;
    QPushButton* m_saveCopy = nullptr;
    WaveformView* m_waveform = nullptr;
    std::unique_ptr<media::AudioOutput> m_output;
    std::unique_ptr<media::MediaPlayer> m_player;
    std::unique_ptr<media::PlaybackController> m_controller;
    std::function<void(const AppError&)> m_report;
    QTableView* m_calls = nullptr;
    QLabel* m_time = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_filtering = false;
    qint64 m_dragSeek = 0;
};

} // namespace drevan

#pragma once
// Plays through the desktop's audio system with QAudioSink in pull mode (on Linux
// Qt's PulseAudio back end; PipeWire serves it too).
#include "media/AudioOutput.h"

#include <QTimer>

class QAudioSink;

namespace drevan::media {

class QtAudioOutput : public AudioOutput {
    Q_OBJECT
  public:
    explicit QtAudioOutput(QObject* parent = nullptr);
    ~QtAudioOutput() override;
    bool start(PcmStream* source, QString* error) override;
    void stop() override;
    qint64 playedUSecs() const override;

  private:
    void onStateChanged();
    void checkDrained();

    // The running sink, a child of this output. A stopped sink is deleted later, from
    // the event loop: never inside its own calls, and never with its destructor's own
    // event processing running inside the player's steps.
    QAudioSink* m_sink = nullptr;
    PcmStream* m_source = nullptr;
    QTimer m_drainPoll;
    qint64 m_drainDeadline = 0;
};

} // namespace drevan::media

#pragma once
// A stand-in for the audio device whose time is whatever the caller says: advance(ms)
// consumes that much sound from the source, and the end is reported once the source
// runs dry. Tests drive the player's states with it; nothing depends on a sound server.
#include "media/AudioOutput.h"

namespace drevan::media {

class ClockAudioOutput : public AudioOutput {
    Q_OBJECT
  public:
    using AudioOutput::AudioOutput;
    bool start(PcmStream* source, QString* error) override;
    void stop() override { m_source = nullptr; }
    qint64 playedUSecs() const override;

    // Plays `ms` milliseconds of sound (or what is left of it).
    void advance(qint64 ms);
    bool isRunning() const { return m_source != nullptr; }

    // Pretend that no device is there: start() fails with this reason.
    void setUnavailable(const QString& reason) { m_unavailable = reason; }

  private:
    PcmStream* m_source = nullptr;
    qint64 m_playedFrames = 0;
    QString m_unavailable;
};

} // namespace drevan::media

#pragma once
// The player control: one recording at a time, positions and lengths in milliseconds,
// asynchronous play with an end report. Its commands and reports are those of a
// classic multimedia player control (file name, open, close, play with a notification,
// stop, seek to the start, seek, position, length, mode, wait switch), so that the
// window's handlers read as the player's own protocol.
//
// Every play gets a number; its report (successful end, aborted by stop or seek,
// superseded by another play, failed) is posted, never delivered in the middle of a
// command, and carries that number so that a late report of an older play can be told
// apart.
#include "media/AudioOutput.h"
#include "media/PcmStream.h"
#include "media/WavDecoder.h"
#include "platform/Result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace drevan::media {

class MediaPlayer : public QObject {
    Q_OBJECT
  public:
    enum class Mode { NotOpen, Stopped, Playing };
    enum class Outcome { Successful, Superseded, Aborted, Failure };
    Q_ENUM(Outcome)

    // The player uses `output` (not owned) for sound.
    explicit MediaPlayer(AudioOutput& output, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The recording's path as the call list holds it: the recorder's Windows form, a
    // network path or a native path; open() turns it into a native path.
    QString FileName;
    // Set: the next command completes before it returns. Every command here but play
    // completes before it returns anyway; the switch is kept for the handlers' sake.
    bool Wait = false;

    // Opens FileName (closing an open device first). A failure (kind FileOpen) gives the
    // decoder's own reason when the file is missing, unreadable or cannot be decoded.
    Status Open();
    void Close();
    // Plays from the current position and gives the play's number; the end is reported
    // through notify(). A failure gives the reason when no device is open, the recording
    // cannot be wound to the position or the audio device cannot play.
    Result<int> Play();
    void Stop();
    void Rewind(); // seek to the start
    void Seek(qint64 ms);

    qint64 Position() const;
    qint64 Length() const { return m_decoder.info().lengthMs(); }
    Mode mode() const { return m_mode; }
    bool isOpen() const { return m_mode != Mode::NotOpen; }
    int currentPlay() const { return m_playNumber; }
    const StreamInfo& info() const { return m_decoder.info(); }

    // Called once when the first samples of the next play reach the output.
    std::function<void()> onFirstBuffer;

  Q_SIGNALS:
    void notify(int play, drevan::media::MediaPlayer::Outcome outcome);
    // The device failed while playing; the report of that play says Failure.
    void error(const QString& message);

  private:
    void endPlay(Outcome outcome);
    void onDrained();
    void onFailed(const QString& reason);
    void postNotify(int play, Outcome outcome);

    AudioOutput& m_output;
    WavDecoder m_decoder;
    std::unique_ptr<PcmStream> m_stream;
    Mode m_mode = Mode::NotOpen;
    qint64 m_positionMs = 0; // while not playing; the start of the play while playing
    int m_playNumber = 0;
    bool m_playPending = false; // a play whose report is still due
};

} // namespace drevan::media

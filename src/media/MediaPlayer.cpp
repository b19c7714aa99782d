/*
 * Plays one recording through a WavDecoder, a PcmStream reading from it and the shared
 * AudioOutput, keeping a mode and a millisecond position. While a play runs, Position() adds the
 * output's played time to that position. Each Play() builds a fresh stream at the current position
 * and returns a new play number. endPlay(), guarded by m_playPending, posts at most one report per
 * play when it is stopped, superseded, drained or failed. Output signals arrive through
 * onDrained() and onFailed(), which do nothing unless a play is running.
 */
#include "media/MediaPlayer.h"

#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QFileInfo>

namespace drevan::media {

MediaPlayer::MediaPlayer(AudioOutput& output, QObject* parent) : QObject(parent), m_output(output) {
    connect(&m_output, &AudioOutput::drained, this, &MediaPlayer::onDrained);
    connect(&m_output, &AudioOutput::failed, this, &MediaPlayer::onFailed);
}

MediaPlayer::~MediaPlayer() {
    // Disconnecting before stop() keeps any drained or failed signal from reaching an object that
    // is being destroyed.
    m_output.disconnect(this);
    m_output.stop();
}

Status MediaPlayer::Open() {
    Close();
    const QString native = paths::toNative(FileName);
    QString reason;
    if (!m_decoder.open(native, &reason))
        return Failure{QStringLiteral("A hangfelvétel nem nyitható meg: %1\n%2").arg(FileName, reason),
                       AppError::Kind::FileOpen};
    m_mode = Mode::Stopped;
    m_positionMs = 0;
    return {};
}

void MediaPlayer::Close() {
    // A play that is running when the device closes still gets its report, marked Aborted.
    if (m_mode == Mode::Playing) endPlay(Outcome::Aborted);
    m_output.stop();
    m_stream.reset();
    m_decoder.close();
    m_mode = Mode::NotOpen;
    m_positionMs = 0;
}

Result<int> MediaPlayer::Play() {
    Wait = false;
    if (m_mode == Mode::NotOpen) return Failure{QStringLiteral("A lejátszó nincs megnyitva.")};
    if (m_mode == Mode::Playing) {
        // The superseded play's reached position is saved first, so the new play continues from
        // there.
        m_positionMs = Position();
        m_output.stop();
        endPlay(Outcome::Superseded);
    }
    const StreamInfo& info = m_decoder.info();
    // Milliseconds become a frame index: 1500 ms at 8000 Hz seeks frame 12000.
    if (!m_decoder.seek(m_positionMs * info.rate / 1000))
        return Failure{QStringLiteral("A hangfelvétel nem tekerhető: %1").arg(FileName),
                       AppError::Kind::FileOpen};
    // Whole milliseconds at frame precision, so that Position() starts exactly here.
    m_positionMs = m_decoder.framePosition() * 1000 / info.rate;
    m_stream = std::make_unique<PcmStream>(m_decoder);
    m_stream->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // std::exchange clears the hook, so it fires for this play only and never for a later one.
    if (onFirstBuffer) m_stream->onFirstRead = std::exchange(onFirstBuffer, nullptr);
    QString reason;
    if (!m_output.start(m_stream.get(), &reason)) {
        m_stream.reset();
        return Failure{QStringLiteral("A hangfelvétel nem játszható le: %1\n%2")
                           .arg(QFileInfo(paths::fileNameOf(FileName)).fileName(), reason)};
    }
    m_mode = Mode::Playing;
    // The flag arms endPlay() for this play, and the number returned below is the one its report
    // will carry.
    m_playPending = true;
    return ++m_playNumber;
}

void MediaPlayer::Stop() {
    if (m_mode != Mode::Playing) return;
    m_positionMs = Position();
    m_output.stop();
    m_mode = Mode::Stopped;
    endPlay(Outcome::Aborted);
}

void MediaPlayer::Rewind() {
    Seek(0);
}

void MediaPlayer::Seek(qint64 ms) {
    Wait = false;
    if (m_mode == Mode::NotOpen) return;
    Stop(); // a seek ends a running play: its report says aborted
    // The requested time is clamped to 0..Length(), replacing the position Stop() just saved.
    m_positionMs = std::clamp<qint64>(ms, 0, Length());
}

qint64 MediaPlayer::Position() const {
    if (m_mode != Mode::Playing) return m_positionMs;
    // Output time past the recording's end is capped at Length().
    return std::min(Length(), m_positionMs + m_output.playedUSecs() / 1000);
}

void MediaPlayer::endPlay(Outcome outcome) {
    // A second end for the same play finds the flag clear and posts nothing.
    if (!m_playPending) return;
    m_playPending = false;
    postNotify(m_playNumber, outcome);
}

void MediaPlayer::onDrained() {
    if (m_mode != Mode::Playing) return;
    m_output.stop();
    m_mode = Mode::Stopped;
    // Drained means every frame was played, so the position is set to the end rather than to the
    // output's count.
    m_positionMs = Length();
    endPlay(Outcome::Successful);
}

void MediaPlayer::onFailed(const QString& reason) {
    if (m_mode != Mode::Playing) return;
    // Position() is read while the mode is still Playing, since only then does it add the output's
    // played time.
    m_positionMs = Position();
    m_output.stop();
    m_mode = Mode::Stopped;
    endPlay(Outcome::Failure);
    Q_EMIT error(QStringLiteral("A lejátszás megszakadt: %1\n%2").arg(FileName, reason));
}

void MediaPlayer::postNotify(int play, Outcome outcome) {
    // Reports arrive as window messages do: after the command that caused them.
    QMetaObject::invokeMethod(
        this, [this, play, outcome] { Q_EMIT notify(play, outcome); }, Qt::QueuedConnection);
}

} // namespace drevan::media

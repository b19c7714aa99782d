/*
 * Counts the frames read from the source to give the played time, and signals drained when a read
 * comes up short at the end of the stream.
 */
#include "media/ClockAudioOutput.h"

#include <vector>

namespace drevan::media {

bool ClockAudioOutput::start(PcmStream* source, QString* error) {
    if (!m_unavailable.isEmpty()) {
        if (error) *error = m_unavailable;
        return false;
    }
    m_source = source;
    m_playedFrames = 0;
    return true;
}

qint64 ClockAudioOutput::playedUSecs() const {
    // For example, 4000 frames at 8000 Hz give 500000 microseconds.
    return m_source ? m_playedFrames * 1000000 / m_source->rate() : 0;
}

void ClockAudioOutput::advance(qint64 ms) {
    if (!m_source) return;
    const qint64 want = ms * m_source->rate() / 1000;
    // Holds at least one frame, so the buffer exists even when want rounds to zero, as 1 ms at 500
    // Hz does.
    std::vector<char> buffer(size_t(std::max<qint64>(1, want) * m_source->frameBytes()));
    const qint64 got = m_source->read(buffer.data(), want * m_source->frameBytes());
    if (got > 0) m_playedFrames += got / m_source->frameBytes();
    if (got < want * m_source->frameBytes() && m_source->atEnd()) Q_EMIT drained();
}

} // namespace drevan::media

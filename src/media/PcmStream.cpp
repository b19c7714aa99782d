/*
 * Serves the decoder's frames from its current position as a read-only QIODevice of 16-bit
 * interleaved samples. It ends at the decoder's last frame or at its first empty or failed read,
 * and fires onFirstRead once.
 */
#include "media/PcmStream.h"

#include <cstring>

namespace drevan::media {

PcmStream::PcmStream(WavDecoder& decoder, QObject* parent)
    : QIODevice(parent), m_decoder(decoder), m_frameBytes(qint64(decoder.info().channels) * 2) {}

bool PcmStream::atEnd() const {
    return m_ended || m_decoder.framePosition() >= m_decoder.info().frames;
}

qint64 PcmStream::bytesAvailable() const {
    if (atEnd()) return QIODevice::bytesAvailable();
    return (m_decoder.info().frames - m_decoder.framePosition()) * m_frameBytes + QIODevice::bytesAvailable();
}

qint64 PcmStream::readData(char* data, qint64 maxSize) {
    // Only whole frames are decoded: with 2 channels (4 bytes a frame), a 10-byte request reads 2
    // frames.
    const qint64 frames = maxSize / m_frameBytes;
    if (frames <= 0 || m_ended) return 0;
    // The caller's buffer need not be aligned for samples: decode beside it, then copy.
    m_samples.resize(size_t(frames * m_frameBytes / 2));
    const qint64 got = m_decoder.read(m_samples.data(), frames);
    if (got <= 0) {
        m_ended = true;
        return 0;
    }
    std::memcpy(data, m_samples.data(), size_t(got * m_frameBytes));
    m_delivered += got * m_frameBytes;
    if (onFirstRead) {
        auto first = std::move(onFirstRead);
        onFirstRead = nullptr;
        first();
    }
    return got * m_frameBytes;
}

} // namespace drevan::media

#pragma once
// A decoder seen as a sequential read-only device, which is what an audio sink pulls
// from: every read decodes just the frames asked for.
#include "media/WavDecoder.h"

#include <QIODevice>

#include <functional>
#include <vector>

namespace drevan::media {

class PcmStream : public QIODevice {
    Q_OBJECT
  public:
    explicit PcmStream(WavDecoder& decoder, QObject* parent = nullptr);
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    qint64 frameBytes() const { return m_frameBytes; }
    int rate() const { return m_decoder.info().rate; }
    int channels() const { return m_decoder.info().channels; }
    // Bytes handed out so far, and how long they sound.
    qint64 deliveredUSecs() const { return m_delivered / m_frameBytes * 1000000 / rate(); }
    // Called once, when the first samples are handed out (for the start-up benchmark).
    std::function<void()> onFirstRead;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    WavDecoder& m_decoder;
    qint64 m_frameBytes;
    bool m_ended = false;
    qint64 m_delivered = 0;
    std::vector<int16_t> m_samples;
};

} // namespace drevan::media

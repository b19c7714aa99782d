#pragma once
// Streaming decoder of the recorder's WAV files through libsndfile: PCM 8/16-bit, A-law,
// µ-law, IMA and MS ADPCM, GSM 6.10 (and whatever else libsndfile reads), any rate and
// channel count. Opening reads the header only; samples are decoded on demand, so a long
// recording on a slow network folder starts at once and is never read whole.
#include <QFile>
#include <QString>

#include <cstdint>

struct sf_private_tag;

namespace drevan::media {

struct StreamInfo {
    qint64 frames = 0;
    int rate = 0;
    int channels = 0;
    int format = 0; // libsndfile's SF_FORMAT_* value
    QString codec;  // short codec name ("gsm610", "ima_adpcm", "pcm_s16", ...)
    qint64 lengthMs() const { return rate > 0 ? frames * 1000 / rate : 0; }
};

class WavDecoder {
  public:
    WavDecoder() = default;
    ~WavDecoder();
    WavDecoder(const WavDecoder&) = delete;
    WavDecoder& operator=(const WavDecoder&) = delete;

    // Opens a native path. False with libsndfile's own reason in `error` when the file is
    // missing, unreadable, damaged or of a kind it cannot decode.
    bool open(const QString& nativePath, QString* error);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    const StreamInfo& info() const { return m_info; }

    // Decodes up to `frames` frames as signed 16-bit interleaved samples; returns the
    // frames decoded (0 at the end or on a read error, see readError()).
    qint64 read(int16_t* out, qint64 frames);
    // Moves to a frame (clamped to the stream); false when the file cannot seek there.
    bool seek(qint64 frame);
    qint64 framePosition() const { return m_position; }
    // Bytes read from the file since open(): a seek must not read what it skips.
    qint64 bytesRead() const { return m_io.bytesRead; }
    // The reason why the last read() stopped short of the end, if it did.
    QString readError() const { return m_readError; }

    static QString codecName(int format);

    // libsndfile's virtual-file callbacks read through here.
    struct Io {
        QFile file;
        qint64 dataOffset = -1; // start of the WAV "data" body; -1 when not known
        qint64 skipBytes = 0;   // body bytes left out, so that decoding starts at a block
        qint64 pos = 0;         // position in the file as libsndfile sees it
        qint64 bytesRead = 0;
        qint64 length() const;
        qint64 toReal(qint64 virtualPos) const;
    };

  private:
    bool openAtBlock(qint64 block, QString* error);
    bool skipFrames(qint64 frames);

    Io m_io;
    qint64 m_blockAlign = 0;     // bytes per block of a block codec, from the WAV header
    qint64 m_framesPerBlock = 0; // frames per block; 0: no block seeking
    sf_private_tag* m_file = nullptr;
    StreamInfo m_info;
    qint64 m_position = 0;
    QString m_readError;
};

} // namespace drevan::media

#include "media/WavDecoder.h"

#include <sndfile.h>

#include <cstring>
#include <vector>

namespace drevan::media {

WavDecoder::~WavDecoder() {
    close();
}

QString WavDecoder::codecName(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
        return QStringLiteral("pcm_u8");
    case SF_FORMAT_PCM_S8:
        return QStringLiteral("pcm_s8");
    case SF_FORMAT_PCM_16:
        return QStringLiteral("pcm_s16");
    case SF_FORMAT_PCM_24:
        return QStringLiteral("pcm_s24");
    case SF_FORMAT_PCM_32:
        return QStringLiteral("pcm_s32");
    case SF_FORMAT_FLOAT:
        return QStringLiteral("float");
    case SF_FORMAT_DOUBLE:
        return QStringLiteral("double");
    case SF_FORMAT_ULAW:
        return QStringLiteral("ulaw");
    case SF_FORMAT_ALAW:
        return QStringLiteral("alaw");
    case SF_FORMAT_IMA_ADPCM:
        return QStringLiteral("ima_adpcm");
    case SF_FORMAT_MS_ADPCM:
        return QStringLiteral("ms_adpcm");
    case SF_FORMAT_GSM610:
        return QStringLiteral("gsm610");
    case SF_FORMAT_G721_32:
        return QStringLiteral("g721_32");
    case SF_FORMAT_G723_24:
        return QStringLiteral("g723_24");
    default:
        return QStringLiteral("other_%1").arg(format & SF_FORMAT_SUBMASK, 4, 16, QLatin1Char('0'));
    }
}

namespace {

qint64 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return qint64(u[0]) | qint64(u[1]) << 8 | qint64(u[2]) << 16 | qint64(u[3]) << 24;
}

// Where the body of a RIFF WAVE file starts and its block size, read from the chunk
// headers only; {-1, 0} when the file is no WAV file the walk understands.
struct WavData {
    qint64 offset = -1;
    qint64 size = 0;
    qint64 blockAlign = 0;
};
WavData findWavData(QFile& file) {
    char head[12];
    if (!file.seek(0) || file.read(head, 12) != 12 || memcmp(head, "RIFF", 4) != 0 ||
        memcmp(head + 8, "WAVE", 4) != 0)
        return {};
    qint64 at = 12;
    qint64 blockAlign = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        char ch[8];
        if (!file.seek(at) || file.read(ch, 8) != 8) break;
        const qint64 size = le32(ch + 4);
        char fmt[14]; // format tag, channels, rate, bytes per second, block size
        if (memcmp(ch, "fmt ", 4) == 0 && size >= 14 && file.read(fmt, 14) == 14)
            blockAlign = qint64(uchar(fmt[12])) | qint64(uchar(fmt[13])) << 8;
        if (memcmp(ch, "data", 4) == 0) return {at + 8, std::min(size, file.size() - at - 8), blockAlign};
        at += 8 + size + (size & 1);
    }
    return {};
}

sf_count_t ioLength(void* user) {
    return static_cast<WavDecoder::Io*>(user)->length();
}

sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
    auto* io = static_cast<WavDecoder::Io*>(user);
    const qint64 base = whence == SEEK_CUR ? io->pos : whence == SEEK_END ? io->length() : 0;
    io->pos = std::max<qint64>(0, base + offset);
    return io->pos;
}

sf_count_t ioRead(void* ptr, sf_count_t count, void* user) {
    auto* io = static_cast<WavDecoder::Io*>(user);
    char* out = static_cast<char*>(ptr);
    sf_count_t done = 0;
    while (done < count) {
        // The header and the body are contiguous in the virtual file, not in the real one.
        qint64 want = count - done;
        if (io->dataOffset >= 0 && io->pos < io->dataOffset) want = std::min(want, io->dataOffset - io->pos);
        // Mostly the reads follow each other: a seek would cost a system call per block.
        const qint64 real = io->toReal(io->pos);
        if (io->file.pos() != real && !io->file.seek(real)) break;
        const qint64 got = io->file.read(out + done, want);
        if (got <= 0) break;
        io->bytesRead += got;
        done += got;
        io->pos += got;
    }
    return done;
}

sf_count_t ioWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t ioTell(void* user) {
    return static_cast<WavDecoder::Io*>(user)->pos;
}

} // namespace

qint64 WavDecoder::Io::length() const {
    return std::max<qint64>(0, file.size() - skipBytes);
}

qint64 WavDecoder::Io::toReal(qint64 virtualPos) const {
    return dataOffset >= 0 && virtualPos >= dataOffset ? virtualPos + skipBytes : virtualPos;
}

bool WavDecoder::open(const QString& nativePath, QString* error) {
    close();
    m_io.file.setFileName(nativePath);
    if (!m_io.file.open(QIODevice::ReadOnly)) {
        if (error) *error = m_io.file.errorString();
        return false;
    }
    const WavData data = findWavData(m_io.file);
    m_io.dataOffset = data.offset;
    m_blockAlign = data.blockAlign;
    if (!openAtBlock(0, error)) {
        close();
        return false;
    }
    SF_INFO info{};
    sf_command(m_file, SFC_GET_CURRENT_SF_INFO, &info, sizeof(info));
    // A header that promises no sound, or a layout no device can take, is not playable.
    if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 32 || info.frames < 0) {
        if (error)
            *error = QStringLiteral("Hibás hangformátum (%1 Hz, %2 csatorna).")
                         .arg(info.samplerate)
                         .arg(info.channels);
        close();
        return false;
    }
    m_info.frames = info.frames;
    m_info.rate = info.samplerate;
    m_info.channels = info.channels;
    m_info.format = info.format;
    m_info.codec = codecName(info.format);
    // Codecs libsndfile cannot seek in (GSM 6.10 in WAV) are entered at a block instead.
    const qint64 body = data.size;
    if (m_io.dataOffset >= 0 && m_blockAlign > 0 && body >= m_blockAlign && info.frames > 0 &&
        info.frames % (body / m_blockAlign) == 0)
        m_framesPerBlock = info.frames / (body / m_blockAlign);
    return true;
}

bool WavDecoder::openAtBlock(qint64 block, QString* error) {
    if (m_file) sf_close(m_file);
    m_file = nullptr;
    m_io.skipBytes = block * m_blockAlign;
    m_io.pos = 0;
    SF_VIRTUAL_IO vio{ioLength, ioSeek, ioRead, ioWrite, ioTell};
    SF_INFO info{};
    m_file = sf_open_virtual(&vio, SFM_READ, &info, &m_io);
    if (!m_file) {
        if (error) *error = QString::fromLocal8Bit(sf_strerror(nullptr));
        return false;
    }
    m_position = block * m_framesPerBlock;
    m_readError.clear();
    return true;
}

void WavDecoder::close() {
    if (m_file) sf_close(m_file);
    m_file = nullptr;
    m_io.file.close();
    m_io.dataOffset = -1;
    m_io.skipBytes = 0;
    m_io.bytesRead = 0;
    m_blockAlign = 0;
    m_framesPerBlock = 0;
    m_info = StreamInfo();
    m_position = 0;
}

qint64 WavDecoder::read(int16_t* out, qint64 frames) {
    if (!m_file || frames <= 0) return 0;
    frames = std::min(frames, m_info.frames - m_position);
    if (frames <= 0) return 0;
    const sf_count_t got = sf_readf_short(m_file, out, frames);
    if (got < frames && m_position + got < m_info.frames) {
        // A damaged or truncated body: what was decoded plays, the rest is the end.
        const int code = sf_error(m_file);
        m_readError = code ? QString::fromLocal8Bit(sf_error_number(code))
                           : QStringLiteral("A hangfelvétel rövidebb, mint a fejléce szerint.");
    }
    if (got > 0) m_position += got;
    return got > 0 ? got : 0;
}

bool WavDecoder::seek(qint64 frame) {
    if (!m_file) return false;
    frame = std::clamp<qint64>(frame, 0, m_info.frames);
    if (frame == m_position) return true;
    if (m_io.skipBytes == 0) {
        const sf_count_t at = sf_seek(m_file, frame, SEEK_SET);
        if (at >= 0) {
            m_position = at;
            return true;
        }
    }
    // Enter about half a second before the frame, at a block, and decode up to it. GSM's
    // predictor starts from silence there, as in every player that seeks by block, and
    // speech gives it back its state within the pre-roll. With no blocks to go by,
    // decode from the start.
    constexpr qint64 kPreroll = 25;
    const qint64 block = m_framesPerBlock > 0 ? std::max<qint64>(0, frame / m_framesPerBlock - kPreroll) : 0;
    if (block * m_framesPerBlock > m_position || frame < m_position ||
        m_io.skipBytes != block * m_blockAlign) {
        if (!openAtBlock(block, nullptr)) return false;
    }
    return skipFrames(frame - m_position);
}

bool WavDecoder::skipFrames(qint64 frames) {
    std::vector<int16_t> scratch(size_t(4096 * m_info.channels));
    while (frames > 0) {
        const sf_count_t got = sf_readf_short(m_file, scratch.data(), std::min<qint64>(frames, 4096));
        if (got <= 0) return false;
        frames -= got;
        m_position += got;
    }
    return true;
}

} // namespace drevan::media

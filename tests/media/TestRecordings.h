#pragma once
// Recordings for the tests, written with libsndfile in the formats telephone recorders
// use. The signal is a pair of tones per channel, so lossy codecs can be checked by
// correlation and lossless ones sample for sample.
#include <QString>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace testrec {

struct Format {
    const char* codec; // the decoder's name for it
    int sfFormat;
    int rate;
    int channels;
};

inline const std::vector<Format>& allFormats() {
    static const std::vector<Format> list{
        {"pcm_u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
        {"pcm_s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1},
        {"pcm_s16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        {"alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1},
        {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
        {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 16000, 2},
        {"ima_adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 8000, 1},
        {"ima_adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 2},
        {"ms_adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 8000, 1},
        {"ms_adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2},
        {"gsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1},
    };
    return list;
}

inline QString label(const Format& f) {
    return QStringLiteral("%1 %2 Hz x%3").arg(QLatin1String(f.codec)).arg(f.rate).arg(f.channels);
}

// Interleaved samples of `frames` frames: 400 Hz + 1100 Hz, each channel its own phase.
inline std::vector<int16_t> signal(qint64 frames, int rate, int channels) {
    std::vector<int16_t> s(size_t(frames * channels));
    for (qint64 i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double t = double(i) / rate;
            const double v =
                0.35 * std::sin(2 * M_PI * 400 * t + c) + 0.2 * std::sin(2 * M_PI * 1100 * t + 2 * c);
            s[size_t(i * channels + c)] = int16_t(std::lround(v * 32767));
        }
    return s;
}

// Speech-like: the tones come in 160 ms syllables with 40 ms pauses between them.
inline std::vector<int16_t> syllables(qint64 frames, int rate, int channels) {
    std::vector<int16_t> s = signal(frames, rate, channels);
    for (qint64 i = 0; i < frames; ++i)
        if (i % (rate / 5) >= rate * 4 / 25)
            for (int c = 0; c < channels; ++c)
                s[size_t(i * channels + c)] = 0;
    return s;
}

// Writes a recording of `ms` milliseconds; false when libsndfile refuses.
inline bool write(const QString& path, const Format& f, qint64 ms, bool speech = false) {
    SF_INFO info{};
    info.samplerate = f.rate;
    info.channels = f.channels;
    info.format = f.sfFormat;
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    if (!file) return false;
    const qint64 frames = ms * f.rate / 1000;
    const std::vector<int16_t> s =
        speech ? syllables(frames, f.rate, f.channels) : signal(frames, f.rate, f.channels);
    const sf_count_t n = sf_writef_short(file, s.data(), frames);
    sf_close(file);
    return n == frames;
}

inline double correlation(const int16_t* a, const int16_t* b, size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

} // namespace testrec

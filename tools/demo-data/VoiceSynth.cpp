/*
 * Produces the recordings a demo data set and the simulator's live traffic store: a voice-like
 * signal is built sample by sample and then written as a mono WAV file in one of seven telephone
 * encodings. wavEncodingAt cycles through the encodings by index. wavEncodingName gives the label
 * for messages. sndfileFormatOf gives the libsndfile format word that writeWav checks and opens
 * the file with. synthesizeVoice keeps its state in one DemoRandom seeded from the caller's seed
 * and in three resonators that carry over from syllable to syllable, so the same seed, length and
 * rate give the same samples.
 */
#include "VoiceSynth.h"

#include "DemoRandom.h"

#include <QFile>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace drevan::demo {

WavEncoding wavEncodingAt(int index) {
    static constexpr std::array<WavEncoding, kWavEncodingCount> all = {
        WavEncoding::Pcm16,    WavEncoding::PcmU8,   WavEncoding::ALaw,  WavEncoding::MuLaw,
        WavEncoding::ImaAdpcm, WavEncoding::MsAdpcm, WavEncoding::Gsm610};
    // The double modulo also maps negative indexes into 0-6: index -1 gives (-1 % 7) = -1, then 6,
    // so Gsm610; index 9 gives 2, so ALaw.
    const int i = ((index % kWavEncodingCount) + kWavEncodingCount) % kWavEncodingCount;
    return all[size_t(i)];
}

QString wavEncodingName(WavEncoding encoding) {
    switch (encoding) {
    case WavEncoding::Pcm16:
        return QStringLiteral("PCM 16-bit");
    case WavEncoding::PcmU8:
        return QStringLiteral("PCM 8-bit unsigned");
    case WavEncoding::ALaw:
        return QStringLiteral("A-law");
    case WavEncoding::MuLaw:
        return QStringLiteral("u-law");
    case WavEncoding::ImaAdpcm:
        return QStringLiteral("IMA ADPCM");
    case WavEncoding::MsAdpcm:
        return QStringLiteral("MS ADPCM");
    case WavEncoding::Gsm610:
        return QStringLiteral("GSM 6.10");
    }
    // Reached only for a value that is none of the enumerators; the caller then gets an empty
    // name.
    return {};
}

int sndfileFormatOf(WavEncoding encoding) {
    // PCM 16-bit stays the subtype for a value that matches no case.
    int sub = SF_FORMAT_PCM_16;
    switch (encoding) {
    case WavEncoding::Pcm16:
        sub = SF_FORMAT_PCM_16;
        break;
    case WavEncoding::PcmU8:
        sub = SF_FORMAT_PCM_U8;
        break;
    case WavEncoding::ALaw:
        sub = SF_FORMAT_ALAW;
        break;
    case WavEncoding::MuLaw:
        sub = SF_FORMAT_ULAW;
        break;
    case WavEncoding::ImaAdpcm:
        sub = SF_FORMAT_IMA_ADPCM;
        break;
    case WavEncoding::MsAdpcm:
        sub = SF_FORMAT_MS_ADPCM;
        break;
    case WavEncoding::Gsm610:
        sub = SF_FORMAT_GSM610;
        break;
    }
    return SF_FORMAT_WAV | sub;
}

namespace {

// Two-pole resonator: a formant of the vocal tract.
class Resonator {
  public:
    void tune(double freq, double bandwidth, int rate) {
        // Pole radius from the bandwidth: 90 Hz at 8000 Hz gives r = exp(-π·90/8000) ≈ 0.965. a1
        // puts the pole angle at the formant frequency, and the gain 1 - r shrinks the input as
        // the band narrows.
        const double r = std::exp(-M_PI * bandwidth / rate);
        m_a1 = 2.0 * r * std::cos(2.0 * M_PI * freq / rate);
        m_a2 = -r * r;
        m_gain = 1.0 - r;
    }
    double step(double x) {
        // y[n] = g·x[n] + a1·y[n-1] + a2·y[n-2]; the history survives tune(), so a vowel change
        // does not reset the filter.
        const double y = m_gain * x + m_a1 * m_y1 + m_a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

  private:
    double m_a1 = 0, m_a2 = 0, m_gain = 0, m_y1 = 0, m_y2 = 0;
};

struct Vowel {
    double f1, f2, f3;
};
// Rough formant frequencies of a, e, i, o, u, á, é.
constexpr std::array<Vowel, 7> kVowels = {{{730, 1090, 2440},
                                           {530, 1840, 2480},
                                           {270, 2290, 3010},
                                           {570, 840, 2410},
                                           {300, 870, 2240},
                                           {850, 1220, 2600},
                                           {400, 2100, 2700}}};

} // namespace

std::vector<float> synthesizeVoice(std::uint64_t seed, double seconds, int sampleRate) {
    DemoRandom rng(seed ^ 0x5EED5EED5EEDull);
    // At least one sample: 2.5 s at 8000 Hz gives 20000 samples, and 0 s still gives 1.
    const int total = std::max(1, int(std::lround(seconds * sampleRate)));
    std::vector<float> out(size_t(total), 0.0f);

    // Base pitch falls between 95 and 225 Hz.
    const double basePitch = 95.0 + rng.unit() * 130.0; // male to female range
    double phase = 0.0;
    Resonator r1, r2, r3;
    int pos = 0;
    while (pos < total) {
        // One syllable (or a short pause between words).
        const bool pause = rng.chance(0.18);
        // Pauses last 0.06-0.18 s and syllables 0.12-0.28 s; at 8000 Hz a syllable is 960-2240
        // samples.
        const int len = int(sampleRate * (pause ? 0.06 + rng.unit() * 0.12 : 0.12 + rng.unit() * 0.16));
        const Vowel v = kVowels[size_t(rng.below(int(kVowels.size())))];
        r1.tune(v.f1, 90, sampleRate);
        r2.tune(v.f2, 120, sampleRate);
        // The third formant is capped at 45% of the rate to stay below Nyquist: the cap is 3600 Hz
        // at 8000 Hz, so 3010 stays, but at 6000 Hz it becomes 2700.
        r3.tune(std::min(v.f3, sampleRate * 0.45), 180, sampleRate);
        const double pitchStart = basePitch * (0.9 + rng.unit() * 0.25);
        const double pitchEnd = basePitch * (0.85 + rng.unit() * 0.2);
        const double loud = 0.6 + rng.unit() * 0.4;
        // The loop also stops at total, so the last syllable is cut short rather than overrunning
        // the buffer.
        for (int i = 0; i < len && pos < total; ++i, ++pos) {
            const double t = double(i) / len;
            const double pitch = pitchStart + (pitchEnd - pitchStart) * t;
            // Phase is the fraction of the current pitch period and wraps into [0, 1).
            phase += pitch / sampleRate;
            phase -= std::floor(phase);
            // Glottal pulse: a fast rise and a slower fall, rich in harmonics.
            const double glottal = phase < 0.6 ? std::sin(M_PI * phase / 0.6) : 0.0;
            const double noise = (rng.unit() - 0.5) * 0.08;
            // The half-sine over 60% of the period averages 0.6·2/π ≈ 0.382, so subtracting 0.38
            // removes nearly all of its DC part.
            const double excitation = pause ? noise * 0.2 : glottal - 0.38 + noise;
            // Each syllable rises and falls as a half sine; pauses keep a flat envelope on their
            // quiet noise.
            const double env = pause ? 1.0 : loud * std::sin(M_PI * t);
            const double y =
                r1.step(excitation) * 1.0 + r2.step(excitation) * 0.6 + r3.step(excitation) * 0.3;
            out[size_t(pos)] = float(y * env);
        }
    }
    // Normalise the loudest sample to 0.55: a peak of 2.2 gives a scale of 0.25. An all-zero
    // signal stays as it is.
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    if (peak > 0.0f) {
        const float scale = 0.55f / peak;
        for (float& s : out)
            s *= scale;
    }
    return out;
}

bool writeWav(const QString& path, WavEncoding encoding, const std::vector<float>& samples, int sampleRate,
              QString* error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = sndfileFormatOf(encoding);
    // The format is checked before opening, so no file is created for a combination libsndfile
    // rejects.
    if (!sf_format_check(&info)) {
        if (error) *error = QStringLiteral("libsndfile cannot write %1").arg(wavEncodingName(encoding));
        return false;
    }
    // The path goes in the file-system encoding that QFile uses.
    const QByteArray native = QFile::encodeName(path);
    SNDFILE* file = sf_open(native.constData(), SFM_WRITE, &info);
    if (!file) {
        // With no handle, sf_strerror(nullptr) reports why the open failed.
        if (error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(nullptr)));
        return false;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    const bool ok = written == sf_count_t(samples.size());
    if (!ok && error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(sf_strerror(file)));
    // The file is closed even after a short write; a close error replaces the message only when
    // the write had succeeded, so the first failure is the one reported.
    if (sf_close(file) != 0 && ok) {
        if (error) *error = QStringLiteral("%1: cannot finish the file").arg(path);
        return false;
    }
    return ok;
}

} // namespace drevan::demo

#pragma once
// Short synthetic voice-like recordings in the formats telephone recorders write.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace drevan::demo {

enum class WavEncoding { Pcm16, PcmU8, ALaw, MuLaw, ImaAdpcm, MsAdpcm, Gsm610 };

inline constexpr int kWavEncodingCount = 7;
inline constexpr int kTelephoneRate = 8000;

WavEncoding wavEncodingAt(int index); // index modulo the number of encodings
QString wavEncodingName(WavEncoding encoding);
// The libsndfile format word (SF_FORMAT_WAV | subtype) of an encoding.
int sndfileFormatOf(WavEncoding encoding);

// A mono signal in [-1, 1]: a glottal pulse train with a drifting pitch, shaped by
// vowel formants that change every syllable, under a syllable envelope with short
// pauses. Same seed, same signal.
std::vector<float> synthesizeVoice(std::uint64_t seed, double seconds, int sampleRate = kTelephoneRate);

// Writes a mono WAV file through libsndfile; false with a reason in `error` on failure.
bool writeWav(const QString& path, WavEncoding encoding, const std::vector<float>& samples,
              int sampleRate = kTelephoneRate, QString* error = nullptr);

} // namespace drevan::demo

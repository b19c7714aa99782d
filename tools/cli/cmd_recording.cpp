// `drevan-cli recording FILE [--pcm OUT] [--envelope N]`: opens a recording with the player's own
// decoder and prints one line of key=value pairs (length_ms, rate, channels, codec,
// frames). With --pcm it writes the decoded samples to OUT ("-": standard output, the
// line then going to standard error) as
// signed 16-bit little-endian, interleaved, at the file's own rate. A missing, damaged
// or unsupported file gives a message on stderr and exit code 1. With --envelope it prints
// the player's waveform instead: N lines "min<TAB>max" of 16-bit samples, the line of
// pairs then going to standard error.
#include "CliCommand.h"
#include "common/CommandOptions.h"
#include "media/Envelope.h"
#include "media/WavDecoder.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#include <vector>

namespace {

int runRecording(const QStringList& args) {
    drevan::tools::CommandOptions p(
        QStringLiteral("drevan-cli recording"),
        QStringLiteral("Decode a recording as the player does and print length_ms=, rate=, "
                       "channels=, codec=, frames=."));
    const auto pcmOpt =
        p.add(QStringLiteral("pcm"),
              QStringLiteral("Write signed 16-bit little-endian interleaved samples at the file's "
                             "own rate to OUT ('-': standard output)."),
              QStringLiteral("OUT"));
    const auto envelopeOpt =
        p.add(QStringLiteral("envelope"),
              QStringLiteral("Print the waveform the player draws: N lines min<TAB>max (the "
                             "key=value line then goes to standard error)."),
              QStringLiteral("N"));
    p.addPositional(QStringLiteral("FILE"), QStringLiteral("The recording."));
    if (const auto done = p.parse(args)) return *done;
    if (p.positional().size() != 1) return p.fail(QStringLiteral("give one FILE (see --help)"));
    QTextStream err(stderr);
    const QString file = p.positional().first();
    const bool wantPcm = p.isSet(pcmOpt);
    const QString pcm = p.value(pcmOpt);
    int envelopePoints = 0;
    if (p.isSet(envelopeOpt)) {
        bool ok = false;
        envelopePoints = p.value(envelopeOpt).toInt(&ok);
        if (!ok || envelopePoints < 1 || envelopePoints > 1000000)
            return p.fail(QStringLiteral("--envelope needs a count of 1 to 1000000"));
    }
    // A path in the recorder's Windows form goes through the same boundary as the player's.
    const QString native = QFileInfo::exists(file) ? file : drevan::paths::toNative(file);
    drevan::media::WavDecoder decoder;
    QString reason;
    if (!decoder.open(native, &reason)) {
        err << "drevan-cli recording: " << file << ": " << reason << "\n";
        return 1;
    }
    const drevan::media::StreamInfo& info = decoder.info();

    if (wantPcm) {
        QFile stdOut;
        QSaveFile saved(pcm);
        QIODevice* out = nullptr;
        if (pcm == QLatin1String("-")) {
            if (!stdOut.open(stdout, QIODevice::WriteOnly)) return 1;
            out = &stdOut;
        } else {
            if (!saved.open(QIODevice::WriteOnly)) {
                err << "drevan-cli recording: " << pcm << ": " << saved.errorString() << "\n";
                return 1;
            }
            out = &saved;
        }
        constexpr qint64 kChunk = 8192;
        std::vector<int16_t> samples(size_t(kChunk * info.channels));
        qint64 total = 0;
        while (const qint64 got = decoder.read(samples.data(), kChunk)) {
            const size_t n = size_t(got * info.channels);
            for (size_t i = 0; i < n; ++i)
                samples[i] = qToLittleEndian(samples[i]);
            if (out->write(reinterpret_cast<const char*>(samples.data()), qint64(n * 2)) != qint64(n * 2)) {
                err << "drevan-cli recording: " << pcm << ": " << out->errorString() << "\n";
                return 1;
            }
            total += got;
        }
        if (total < info.frames) {
            err << "drevan-cli recording: " << file << ": damaged after frame " << total << " of "
                << info.frames << ": " << decoder.readError() << "\n";
            return 1;
        }
        if (out == &saved && !saved.commit()) {
            err << "drevan-cli recording: " << pcm << ": " << saved.errorString() << "\n";
            return 1;
        }
    }
    if (envelopePoints > 0) {
        QString why;
        const std::optional<drevan::media::Envelope> env =
            drevan::media::computeEnvelope(native, envelopePoints, nullptr, &why);
        if (!env) {
            err << "drevan-cli recording: " << file << ": " << why << "\n";
            return 1;
        }
        QTextStream out(stdout);
        for (const drevan::media::EnvelopePoint& p : env->points)
            out << p.min << '\t' << p.max << '\n';
        if (!env->complete)
            err << "drevan-cli recording: " << file << ": damaged; the envelope stops there\n";
    }
    // With the samples or the envelope on standard output, the line goes to standard error.
    FILE* lineTo = pcm == QLatin1String("-") || envelopePoints > 0 ? stderr : stdout;
    QTextStream(lineTo) << "length_ms=" << info.lengthMs() << " rate=" << info.rate
                        << " channels=" << info.channels << " codec=" << info.codec
                        << " frames=" << info.frames << "\n";
    return 0;
}

} // namespace

DREVAN_CLI_COMMAND(recording,
                   "recording FILE [--pcm OUT] [--envelope N]  decode a recording as the player does",
                   runRecording);

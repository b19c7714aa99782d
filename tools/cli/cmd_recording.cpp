// `drevan-cli recording FILE [--pcm OUT] [--envelope N]`: opens a recording with the player's own
// decoder and prints one line of key=value pairs (length_ms, rate, channels, codec,
// frames). With --pcm it writes the decoded samples to OUT ("-": standard output, the
// line then going to standard error) as
// signed 16-bit little-endian, interleaved, at the file's own rate. A missing, damaged
// or unsupported file gives a message on stderr and exit code 1. With --envelope it prints
// the player's waveform instead: N lines "min<TAB>max" of 16-bit samples, the line of
// pairs then going to standard error.
#include "CliCommand.h"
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
    QTextStream err(stderr);
    QString file, pcm;
    bool wantPcm = false;
    int envelopePoints = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pcm") && i + 1 < args.size()) {
            wantPcm = true;
            pcm = args[++i];
        } else if (args[i] == QLatin1String("--envelope") && i + 1 < args.size()) {
            bool ok = false;
            envelopePoints = args[++i].toInt(&ok);
            if (!ok || envelopePoints < 1 || envelopePoints > 1000000) {
                err << "drevan-cli recording: --envelope needs a count of 1 to 1000000\n";
                return 2;
            }
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            err << "usage: drevan-cli recording FILE [--pcm OUT] [--envelope N]\n";
            return 2;
        }
    }
    if (file.isEmpty()) {
        err << "usage: drevan-cli recording FILE [--pcm OUT] [--envelope N]\n";
        return 2;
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

// The waveform's envelope of a long telephone recording (GSM 6.10, 8 kHz, mono), 2000
// spans as a wide player panel draws them: in parts side by side as the player computes
// it and in one pass, each the best of the first three runs and the median of all runs
// (bench_envelope [minutes] [runs], 60 and 7 by default); when the first partial result
// is there; the raw decode of the same file through libsndfile alone for comparison; and
// the machine's load, which the figures depend on.
#include "media/Envelope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 minutes = argc > 1 ? std::max<qint64>(1, QByteArray(argv[1]).toLongLong()) : 60;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long_gsm.wav"));
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_GSM610;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return 1;
    // Speech-like: tones in syllables with pauses.
    std::vector<int16_t> second(8000);
    for (int i = 0; i < 8000; ++i)
        second[size_t(i)] = i % 1600 < 1280 ? int16_t(9000 * std::sin(2 * M_PI * 300 * i / 8000) +
                                                      3000 * std::sin(2 * M_PI * 1250 * i / 8000))
                                            : 0;
    for (qint64 s = 0; s < minutes * 60; ++s)
        sf_writef_short(f, second.data(), 8000);
    sf_close(f);

    const int runs = argc > 2 ? std::max(3, QByteArray(argv[2]).toInt()) : 7;
    struct Figures {
        double best = 0;   // of the first three runs
        double median = 0; // of all runs
        double first = 0;  // median time to the first partial result
    };
    // The player's way (parts: 0) or one pass, with a partial result taken as the window's
    // loader takes them.
    auto measure = [&](int parts) -> std::optional<Figures> {
        std::vector<double> times;
        std::vector<double> firsts;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            double first = -1;
            const auto env = drevan::media::computeEnvelope(path, 2000, nullptr, nullptr, parts,
                                                            [&](drevan::media::EnvelopeProgress&&) {
                                                                if (first < 0)
                                                                    first = double(t.nsecsElapsed()) / 1e9;
                                                            });
            times.push_back(double(t.nsecsElapsed()) / 1e9);
            if (!env || !env->complete || first < 0) return std::nullopt;
            firsts.push_back(first);
        }
        Figures f;
        f.best = *std::min_element(times.begin(), times.begin() + 3);
        std::sort(times.begin(), times.end());
        std::sort(firsts.begin(), firsts.end());
        f.median = times[times.size() / 2];
        f.first = firsts[firsts.size() / 2];
        return f;
    };
    // The 1, 5 and 15-minute load averages, where the system tells them.
    auto load = [] {
        QFile file(QStringLiteral("/proc/loadavg"));
        if (!file.open(QIODevice::ReadOnly)) return QByteArrayLiteral("unknown");
        return file.readLine().split(' ').mid(0, 3).join(' ');
    };
    const QByteArray loadBefore = load();
    const auto onePass = measure(1);
    const auto split = measure(0);
    if (!onePass || !split) return 1;
    QElapsedTimer t;
    t.start();
    SF_INFO in{};
    f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &in);
    std::vector<int16_t> buf(8192);
    while (sf_readf_short(f, buf.data(), 8192) > 0) {
    }
    sf_close(f);
    const double raw = double(t.nsecsElapsed()) / 1e9;
    const QByteArray loadAfter = load();
    std::printf("%lld-minute GSM recording, %d runs each, load average before %s, after %s\n", minutes, runs,
                loadBefore.constData(), loadAfter.constData());
    std::printf("envelope on %d cores: best of 3 %.3f s, median %.3f s (goal <= 0.5 s at 60 minutes: %s); "
                "first partial result after %.3f s\n",
                QThread::idealThreadCount(), split->best, split->median,
                minutes != 60        ? "not judged at this size"
                : split->best <= 0.5 ? "met"
                                     : "missed",
                split->first);
    std::printf("in one pass: best of 3 %.3f s, median %.3f s; libsndfile decode alone %.3f s\n",
                onePass->best, onePass->median, raw);
    return 0;
}

// The waveform's envelope of a long telephone recording (GSM 6.10, 8 kHz, mono), 2000
// spans as a wide player panel draws them; best of three, and the raw decode of the same
// file through libsndfile alone for comparison.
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

    // One pass, then as many parts side by side as the machine has cores.
    auto bestOf3 = [&](int parts) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            const auto env = drevan::media::computeEnvelope(path, 2000, nullptr, nullptr, parts);
            if (!env || !env->complete) return -1.0;
            best = std::min(best, double(t.nsecsElapsed()) / 1e9);
        }
        return best;
    };
    const double onePass = bestOf3(1);
    const double best = bestOf3(0);
    if (onePass < 0 || best < 0) return 1;
    QElapsedTimer t;
    t.start();
    SF_INFO in{};
    f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &in);
    std::vector<int16_t> buf(8192);
    while (sf_readf_short(f, buf.data(), 8192) > 0) {
    }
    sf_close(f);
    const double raw = double(t.nsecsElapsed()) / 1e9;
    std::printf(
        "%lld-minute GSM recording: envelope best of 3 %.3f s on %d cores (goal <= 0.5 s at 60 minutes: "
        "%s), in one pass %.3f s; libsndfile decode alone %.3f s\n",
        minutes, best, QThread::idealThreadCount(),
        minutes != 60 ? "not judged at this size"
        : best <= 0.5 ? "met"
                      : "missed",
        onePass, raw);
    return 0;
}

// Player benchmarks on a generated telephone recording (GSM 6.10, 8 kHz, mono):
//  - time from Play to the first audio buffer, and how much of the file was read by then;
//  - CPU of this process while playing (user + system, in % of one core);
//  - decode throughput of every format, in multiples of real time;
//  - Step and Back near the end of the long recording.
#include "media/ClockAudioOutput.h"
#include "media/PlaybackController.h"
#include "media/QtAudioOutput.h"
#include "media/WavDecoder.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <sndfile.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace drevan;
using namespace drevan::media;

namespace {

// Builds one second of 16-bit samples, a 300 Hz tone (40 Hz higher on each further channel) plus a
// 1250 Hz tone, and writes that second `seconds` times in the libsndfile subtype `format`. The
// peak is 9000 + 3000 = 12000, which stays inside int16. It returns false only when sf_open fails.
bool writeRecording(const QString& path, int format, int rate, int channels, qint64 seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f) return false;
    // One second of interleaved samples: 8000 × 1 = 8000 shorts for telephone mono, or 44100 × 2 =
    // 88200 for stereo.
    std::vector<int16_t> second(size_t(rate * channels));
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c)
            second[size_t(i * channels + c)] = int16_t(9000 * std::sin(2 * M_PI * (300 + 40 * c) * i / rate) +
                                                       3000 * std::sin(2 * M_PI * 1250 * i / rate));
    // sf_writef_short counts frames, not samples, so `rate` frames is one whole second on every
    // channel.
    for (qint64 s = 0; s < seconds; ++s)
        sf_writef_short(f, second.data(), rate);
    sf_close(f);
    return true;
}

// Reads rchar from /proc/self/io, the bytes this process has passed through read calls, page-cache
// hits included. It returns -1 if the file cannot be opened or the line is absent.
qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// User plus system CPU of the whole process. The microsecond parts are added before dividing, so a
// sum over one million still comes out right.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Sleeps in the event loop, so that only the player's own work is counted.
void waitMs(int ms) {
    // Runs an event loop until the timer quits it, so timers and audio callbacks keep running
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Minutes of the long GSM file, 60 by default; 60 minutes gives 3600 s × 8000 = 28 800 000
    // frames.
    const qint64 minutes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 60;
    QTemporaryDir dir;
    const QString gsm = dir.filePath(QStringLiteral("long_gsm.wav"));
    QElapsedTimer t;
    t.start();
    if (!writeRecording(gsm, SF_FORMAT_GSM610, 8000, 1, minutes * 60)) return 1;
    std::printf("generated %lld-minute GSM recording (%lld bytes) in %.1f s\n", minutes,
                static_cast<long long>(QFile(gsm).size()), double(t.elapsed()) / 1000);

    // Without any audio output device, a ClockAudioOutput is used, so every timing below still
    // runs.
    const bool real = !QMediaDevices::audioOutputs().isEmpty();
    std::unique_ptr<AudioOutput> output;
    if (real)
        output = std::make_unique<QtAudioOutput>();
    else
        output = std::make_unique<ClockAudioOutput>();
    std::printf("output: %s\n", real ? qPrintable(QStringLiteral("QAudioSink on \"%1\"")
                                                      .arg(QMediaDevices::defaultAudioOutput().description()))
                                     : "clock stand-in (no sound server reachable; set PULSE_SERVER)");

    // Play to first buffer, five times (the first one pays the sound server's set-up).
    for (int run = 0; run < 5; ++run) {
        // Each run builds a fresh player and controller over the same output; only the first run
        // pays the sound server's set-up.
        MediaPlayer player(*output);
        PlaybackController c(player);
        c.setHooks({[](const AppError& e) { std::printf("error: %s\n", qPrintable(e.message())); }, {}});
        c.StringGrid_CallsSelectCell(gsm);
        // -1 marks "no first buffer yet", which the wait loop below tests; readAtFirst is counted
        // from read0.
        qint64 firstAt = -1, readAtFirst = -1;
        const qint64 read0 = bytesRead();
        QElapsedTimer clock;
        player.onFirstBuffer = [&] {
            firstAt = clock.nsecsElapsed();
            readAtFirst = bytesRead() - read0;
        };
        clock.start();
        c.MediaPlayerClick(PlaybackController::btPlay);
        // The time spent inside the Play handler alone, apart from the wait for the first buffer.
        const qint64 handlerNs = clock.nsecsElapsed();
        // With the clock output, advance(20) is called once before waiting for the first buffer.
        if (!real) static_cast<ClockAudioOutput&>(*output).advance(20);
        // Waits at most 5 s in 1 ms event-loop sleeps; on time-out firstAt stays -1.
        while (firstAt < 0 && clock.elapsed() < 5000)
            waitMs(1);
        std::printf(
            "Play -> first buffer: %.2f ms (the Play handler itself %.2f ms); bytes read by then: %lld\n",
            double(firstAt) / 1e6, double(handlerNs) / 1e6, static_cast<long long>(readAtFirst));
        // Measured only on the last run and only with a real device; the 500 ms wait keeps the
        // start of playback out of the CPU figure.
        if (run == 4 && real) {
            // CPU while playing, over 10 s of playback.
            waitMs(500);
            const double cpu0 = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            waitMs(10000);
            const double cpu = cpuSeconds() - cpu0;
            // For example, 0.15 s of CPU over 10.0 s of wall time is 1.5 %, under the 2 % goal.
            const double percent = 100 * cpu / (double(wall.elapsed()) / 1000);
            std::printf("CPU while playing: %.2f %% of one core (%.3f s CPU over %.1f s), position %lld ms; "
                        "goal < 2 %%: %s\n",
                        percent, cpu, double(wall.elapsed()) / 1000,
                        static_cast<long long>(player.Position()), percent < 2 ? "met" : "missed");
        }
        // At 60 minutes the seek goes to 3 600 000 − 60 000 = 3 540 000 ms.
        if (run == 4) {
            // Step and Back near the end of the long recording.
            const qint64 nearEnd = player.Length() - 60000;
            player.Seek(nearEnd);
            // Seek and Play go straight to the player, not through the controller; an error is
            // printed, but timing continues.
            if (const auto play = player.Play(); !play) std::printf("error: %s\n", qPrintable(play.error()));
            QElapsedTimer s;
            s.start();
            c.MediaPlayerClick(PlaybackController::btStep);
            const double stepMs = double(s.nsecsElapsed()) / 1e6;
            s.restart();
            c.MediaPlayerClick(PlaybackController::btBack);
            const double backMs = double(s.nsecsElapsed()) / 1e6;
            std::printf("Step / Back at %lld ms: %.2f / %.2f ms\n", static_cast<long long>(nearEnd), stepMs,
                        backMs);
        }
        // Stops playback and lets pending events run before the player and controller leave scope.
        c.MediaPlayerClick(PlaybackController::btStop);
        QCoreApplication::processEvents();
    }

    // Decode throughput per format, 10 minutes each (the GSM one is the long recording).
    struct F {
        const char* name;
        int format;
        int rate;
        int channels;
    };
    // The GSM entry reuses the long file; every other format is written to f.wav as 600 s,
    // overwriting the previous one.
    const F formats[] = {{"gsm610 8 kHz mono", SF_FORMAT_GSM610, 8000, 1},
                         {"pcm_u8 8 kHz mono", SF_FORMAT_PCM_U8, 8000, 1},
                         {"pcm_s16 8 kHz mono", SF_FORMAT_PCM_16, 8000, 1},
                         {"alaw 8 kHz mono", SF_FORMAT_ALAW, 8000, 1},
                         {"ulaw 8 kHz mono", SF_FORMAT_ULAW, 8000, 1},
                         {"ima_adpcm 8 kHz mono", SF_FORMAT_IMA_ADPCM, 8000, 1},
                         {"ms_adpcm 8 kHz mono", SF_FORMAT_MS_ADPCM, 8000, 1},
                         {"ima_adpcm 44.1 kHz stereo", SF_FORMAT_IMA_ADPCM, 44100, 2}};
    for (const F& f : formats) {
        QString path = gsm;
        if (f.format != SF_FORMAT_GSM610) {
            path = dir.filePath(QStringLiteral("f.wav"));
            writeRecording(path, f.format, f.rate, f.channels, 600);
        }
        WavDecoder d;
        QString error;
        if (!d.open(path, &error)) return 1;
        // Holds 4096 interleaved frames: 4096 × channels shorts.
        std::vector<int16_t> buf(size_t(4096 * f.channels));
        QElapsedTimer c;
        c.start();
        qint64 frames = 0;
        // read returns the frames decoded; 0 ends the loop.
        while (const qint64 n = d.read(buf.data(), 4096))
            frames += n;
        const double secs = double(c.nsecsElapsed()) / 1e9;
        // Seconds of sound divided by decode seconds; for example, 600 s decoded in 0.2 s is 3000×
        // real time.
        std::printf("decode %-26s %7.0f x real time (%.0f s of sound in %.3f s)\n", f.name,
                    double(frames) / f.rate / secs, double(frames) / f.rate, secs);
    }
    return 0;
}

#include "media/Envelope.h"

#include "media/WavDecoder.h"

#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace drevan::media {

namespace {

// First frame of span `i`.
qint64 spanStart(qint64 i, qint64 frames, qint64 points) {
    return qint64((__int128(i) * frames) / points);
}

// Decodes spans [first, last) into `out`; returns the frames decoded. Stops early when
// cancelled or when the file breaks off.
qint64 decodeSpans(const QString& path, qint64 first, qint64 last, qint64 frames, int points,
                   const std::atomic<bool>* cancel, std::vector<EnvelopePoint>& out, bool* opened) {
    WavDecoder decoder;
    *opened = decoder.open(path, nullptr);
    if (!*opened) return 0;
    const int channels = decoder.info().channels;
    const qint64 from = spanStart(first, frames, points);
    const qint64 to = spanStart(last, frames, points);
    if (from > 0 && !decoder.seek(from)) return 0;
    constexpr qint64 kChunk = 8192;
    std::vector<int16_t> buf(size_t(kChunk * channels));
    qint64 frame = from;
    qint64 span = first;
    qint64 spanEnd = spanStart(span + 1, frames, points);
    int lo = std::numeric_limits<int16_t>::max();
    int hi = std::numeric_limits<int16_t>::min();
    auto closeSpan = [&] {
        if (lo <= hi) out[size_t(span)] = {int16_t(lo), int16_t(hi)};
        lo = std::numeric_limits<int16_t>::max();
        hi = std::numeric_limits<int16_t>::min();
    };
    while (frame < to) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return frame - from;
        const qint64 got = decoder.read(buf.data(), std::min(kChunk, to - frame));
        if (got <= 0) break;
        const int16_t* p = buf.data();
        qint64 left = got;
        while (left > 0) {
            while (frame >= spanEnd) {
                closeSpan();
                ++span;
                spanEnd = spanStart(span + 1, frames, points);
            }
            const qint64 run = std::min(left, spanEnd - frame);
            const qint64 samples = run * channels;
            for (qint64 i = 0; i < samples; ++i) {
                lo = std::min<int>(lo, p[i]);
                hi = std::max<int>(hi, p[i]);
            }
            p += samples;
            left -= run;
            frame += run;
        }
    }
    closeSpan();
    return frame - from;
}

} // namespace

std::optional<Envelope> computeEnvelope(const QString& nativePath, int points,
                                        const std::atomic<bool>* cancel, QString* error) {
    WavDecoder probe;
    QString reason;
    if (points < 1 || !probe.open(nativePath, &reason)) {
        if (error) *error = points < 1 ? QStringLiteral("no points asked for") : reason;
        return std::nullopt;
    }
    Envelope env;
    env.frames = probe.info().frames;
    env.rate = probe.info().rate;
    env.points.assign(size_t(points), EnvelopePoint{});
    probe.close();

    // One pass from the first frame. Entering a GSM recording in the middle, as a seek
    // does, leaves its predictor without the history a steady sound needs, and parts
    // decoded side by side would draw such a sound far too quiet after each entry.
    bool opened = false;
    const qint64 decoded =
        decodeSpans(nativePath, 0, points, env.frames, points, cancel, env.points, &opened);
    if (cancel && cancel->load()) {
        if (error) *error = QStringLiteral("cancelled");
        return std::nullopt;
    }
    if (!opened) {
        if (error) *error = QStringLiteral("the file could not be opened again");
        return std::nullopt;
    }
    env.complete = decoded >= env.frames;
    return env;
}

struct EnvelopeLoader::Job {
    std::atomic<bool> cancel{false};
    QMutex mutex;
    // Cleared under the mutex when the job is dropped; the loader's destructor drops it,
    // so that a worker holding the mutex always sees a live loader.
    EnvelopeLoader* owner = nullptr;
};

EnvelopeLoader::EnvelopeLoader(QObject* parent) : QObject(parent) {}

EnvelopeLoader::~EnvelopeLoader() {
    cancel();
}

void EnvelopeLoader::cancel() {
    if (!m_job) return;
    m_job->cancel = true;
    QMutexLocker lock(&m_job->mutex);
    m_job->owner = nullptr;
    lock.unlock();
    m_job.reset();
    m_busy = false;
}

void EnvelopeLoader::load(const QString& nativePath, int points) {
    cancel();
    auto job = std::make_shared<Job>();
    job->owner = this;
    m_job = job;
    m_busy = true;
    QThreadPool::globalInstance()->start([job, nativePath, points] {
        std::optional<Envelope> env = computeEnvelope(nativePath, points, &job->cancel);
        QMutexLocker lock(&job->mutex);
        EnvelopeLoader* owner = job->owner;
        if (!owner || job->cancel) return;
        // Delivered on the owner's thread; a job dropped in between is not reported.
        std::shared_ptr<const Envelope> result =
            env ? std::make_shared<const Envelope>(std::move(*env)) : nullptr;
        QMetaObject::invokeMethod(
            owner,
            [owner, job, nativePath, result] {
                if (owner->m_job != job) return;
                owner->m_job.reset();
                owner->m_busy = false;
                if (result)
                    Q_EMIT owner->ready(nativePath, result);
                else
                    Q_EMIT owner->failed(nativePath);
            },
            Qt::QueuedConnection);
    });
}

} // namespace drevan::media

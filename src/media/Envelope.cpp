#include "media/Envelope.h"

#include "media/WavDecoder.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drevan::media {

namespace {

// First frame of span `i`.
qint64 spanStart(qint64 i, qint64 frames, qint64 points) {
    return qint64((__int128(i) * frames) / points);
}

// A long recording is decoded in parts side by side, each part by a decoder of its own
// entered at the part's first frame. A codec that cannot seek exactly (GSM 6.10) is
// entered at a block before that frame, with its predictor's history missing; during a
// steady sound that history decides the loudness for as long as the sound lasts. So a
// part's samples are trusted only from where the decoder of the part before, running
// on past its own end, gives the very same samples: their states have met. Until then
// that decoder's samples count. The result is the one-pass envelope, whatever the sound.
//
// Comparing is done per block of frames, by a hash of its samples.
constexpr qint64 kBlockFrames = 2048;
constexpr int kBlocksToAgree = 2;          // equal blocks in a row before a part is trusted
constexpr qint64 kMinPartFrames = 1 << 18; // below this a part is not worth a thread
constexpr int kMaxParts = 8;

// The pieces an envelope is made of: cut at every span start and every block start, so
// that whatever frame a part is trusted from, each piece comes whole from one decoder.
struct Pieces {
    std::vector<qint64> cuts;       // ascending first frames; the last one is the frame count
    std::vector<qint64> spanStarts; // first frame of each span, and the frame count

    Pieces(qint64 frames, int points) {
        spanStarts.reserve(size_t(points) + 1);
        for (qint64 i = 0; i <= points; ++i)
            spanStarts.push_back(i < points ? spanStart(i, frames, points) : frames);
        const qint64 blocks = (frames + kBlockFrames - 1) / kBlockFrames;
        cuts.reserve(size_t(points + blocks + 1));
        qint64 span = 0;
        qint64 block = 0;
        while (true) {
            const qint64 s = span < points ? spanStart(span, frames, points) : frames;
            const qint64 b = block < blocks ? block * kBlockFrames : frames;
            const qint64 next = std::min(s, b);
            if (next >= frames) break;
            if (cuts.empty() || cuts.back() != next) cuts.push_back(next);
            if (s == next) ++span;
            if (b == next) ++block;
        }
        cuts.push_back(frames);
    }
    size_t count() const { return cuts.size() - 1; }
    size_t indexOf(qint64 frame) const {
        return size_t(std::upper_bound(cuts.begin(), cuts.end(), frame) - cuts.begin()) - 1;
    }
};

// What one decoder found: the envelope of each piece it decoded, and the hash of each
// block of its own part.
struct Part {
    qint64 from = 0; // first frame of the part
    qint64 to = 0;   // first frame of the next part
    std::vector<EnvelopePoint> pieces;
    std::vector<quint64> hashes;       // of the part's blocks, in order
    std::atomic<qint64> hashed{0};     // hashes published so far
    std::atomic<bool> finished{false}; // no more hashes will come
    std::atomic<qint64> published{0};  // the part's pieces before this frame are written
    // Set by the decoder when it is done: where its trusted samples end, and which part
    // is trusted from there (-1: none; the file ends or broke off there).
    qint64 reach = 0;
    int handedTo = -1;
    bool opened = false;
};

// A block's hash, taken in four interleaved lanes so that the multiplications do not
// wait on each other; a sample's lane is its place in the block, however the block is
// split into runs.
struct BlockHash {
    static constexpr quint64 kPrime = 0x100000001b3ull;
    static constexpr quint64 kBasis = 0xcbf29ce484222325ull;
    quint64 lane[4] = {kBasis, kBasis ^ 1, kBasis ^ 2, kBasis ^ 3};
    qint64 at = 0; // samples taken so far

    void add(const int16_t* p, qint64 n) {
        qint64 i = 0;
        for (; i < n && (at + i) % 4 != 0; ++i)
            mix((at + i) % 4, p[i]);
        for (; i + 4 <= n; i += 4) {
            mix(0, p[i]);
            mix(1, p[i + 1]);
            mix(2, p[i + 2]);
            mix(3, p[i + 3]);
        }
        for (; i < n; ++i)
            mix((at + i) % 4, p[i]);
        at += n;
    }
    quint64 value() const {
        return (((lane[0] * kPrime ^ lane[1]) * kPrime ^ lane[2]) * kPrime ^ lane[3]) * kPrime ^ quint64(at);
    }
    void mix(qint64 l, int16_t v) { lane[l] = (lane[l] ^ quint16(v)) * kPrime; }
};

// The lowest and highest of `n` samples into `lo` and `hi`, eight at a time where the
// processor has the instructions.
void minMax(const int16_t* p, qint64 n, int16_t& lo, int16_t& hi) {
    qint64 i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i h = l;
        for (i = 8; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            l = _mm_min_epi16(l, v);
            h = _mm_max_epi16(h, v);
        }
        alignas(16) int16_t ls[8];
        alignas(16) int16_t hs[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(ls), l);
        _mm_store_si128(reinterpret_cast<__m128i*>(hs), h);
        for (int k = 0; k < 8; ++k) {
            lo = std::min(lo, ls[k]);
            hi = std::max(hi, hs[k]);
        }
    }
#endif
    for (; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
}

// Decodes part `index` and, past its end, on into the parts after it until one of them
// gives the same samples for kBlocksToAgree blocks in a row. `tick`, if any, is called
// between chunks and while waiting.
void decodePart(const QString& path, const Pieces& pieces, std::vector<Part>& parts, int index, qint64 frames,
                const std::atomic<bool>* cancel, const std::function<void()>& tick) {
    Part& me = parts[size_t(index)];
    auto done = [&](qint64 reach, int handedTo) {
        me.reach = reach;
        me.handedTo = handedTo;
        me.finished.store(true, std::memory_order_release);
    };
    WavDecoder decoder;
    me.opened = decoder.open(path, nullptr);
    if (!me.opened || (me.from > 0 && !decoder.seek(me.from))) return done(me.from, -1);
    const int channels = decoder.info().channels;
    // Large enough that libsndfile's per-call work vanishes, small enough to stay in cache
    // and to notice a cancel at once.
    constexpr qint64 kChunk = 8192;
    std::vector<int16_t> buf(size_t(kChunk * channels));

    qint64 frame = me.from;
    size_t piece = pieces.indexOf(frame);
    qint64 pieceEnd = pieces.cuts[piece + 1];
    constexpr int16_t kNoLo = std::numeric_limits<int16_t>::max();
    constexpr int16_t kNoHi = std::numeric_limits<int16_t>::min();
    int16_t lo = kNoLo;
    int16_t hi = kNoHi;
    BlockHash hash;
    int target = index + 1; // the part whose samples are compared past our own end
    int agreed = 0;
    // Whether the decoder of the part before needs our hashes, or we need theirs.
    const bool publish = index > 0;

    // At the end of a block: publish its hash (inside our part) or compare it with the
    // hash the part it falls in published. Returns the part trusted from the first of the
    // agreeing blocks on, or -1 to go on.
    auto blockDone = [&](qint64 blockStart) -> int {
        if (blockStart < me.to) {
            if (publish) {
                me.hashes[size_t((blockStart - me.from) / kBlockFrames)] = hash.value();
                me.hashed.store(qint64((blockStart - me.from) / kBlockFrames) + 1, std::memory_order_release);
            }
            return -1;
        }
        while (target < int(parts.size()) && blockStart >= parts[size_t(target)].to) {
            ++target;
            agreed = 0;
        }
        if (target >= int(parts.size())) return -1;
        Part& other = parts[size_t(target)];
        const qint64 k = (blockStart - other.from) / kBlockFrames;
        // Its decoder runs beside ours and is normally far ahead; wait for it while it can
        // still give the hash.
        while (other.hashed.load(std::memory_order_acquire) <= k &&
               !other.finished.load(std::memory_order_acquire)) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return -1;
            if (tick) tick();
            QThread::usleep(200);
        }
        if (other.hashed.load(std::memory_order_acquire) > k && other.hashes[size_t(k)] == hash.value()) {
            if (++agreed == kBlocksToAgree) return target;
        } else {
            agreed = 0;
        }
        return -1;
    };

    while (frame < frames) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return done(frame, -1);
        const bool inOwnPart = frame < me.to;
        const qint64 want = std::min(kChunk, (inOwnPart ? me.to : frames) - frame);
        const qint64 got = decoder.read(buf.data(), want);
        if (got <= 0) {
            // The file broke off: what the last piece got is kept, as one pass keeps it.
            if (lo <= hi) me.pieces[piece] = {lo, hi};
            return done(frame, -1);
        }
        const int16_t* p = buf.data();
        qint64 left = got;
        while (left > 0) {
            const qint64 run = std::min(left, pieceEnd - frame);
            const qint64 samples = run * channels;
            minMax(p, samples, lo, hi);
            if (publish || frame >= me.to) hash.add(p, samples);
            p += samples;
            left -= run;
            frame += run;
            if (frame == pieceEnd) {
                me.pieces[piece] = {lo, hi};
                lo = kNoLo;
                hi = kNoHi;
                ++piece;
                pieceEnd = piece < pieces.count() ? pieces.cuts[piece + 1] : frames;
                if (frame % kBlockFrames == 0 || frame == frames) {
                    const qint64 blockStart = (frame - 1) / kBlockFrames * kBlockFrames;
                    const int trusted = blockDone(blockStart);
                    hash = BlockHash();
                    if (trusted >= 0) {
                        // Our samples count up to the first of the blocks that agreed.
                        done(blockStart - (kBlocksToAgree - 1) * kBlockFrames, trusted);
                        return;
                    }
                }
            }
        }
        if (inOwnPart) me.published.store(std::min(pieces.cuts[piece], me.to), std::memory_order_release);
        if (tick) tick();
    }
    done(frame, -1);
}

int defaultParts(qint64 frames) {
    const qint64 byLength = frames / kMinPartFrames;
    return int(std::clamp<qint64>(std::min<qint64>(byLength, QThread::idealThreadCount()), 1, kMaxParts));
}

// Reports what the parts have finished, on the thread that decodes the first part: at once
// when the first spans are done, then at most every kProgressIntervalMs.
class ProgressReporter {
  public:
    ProgressReporter(const EnvelopeProgressFn& report, const Pieces& pieces, const std::vector<Part>& parts,
                     const Envelope& env, const std::atomic<bool>* cancel)
        : m_report(report), m_pieces(pieces), m_parts(parts), m_env(env), m_cancel(cancel) {}

    void operator()() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point now = Clock::now();
        if (now < m_due || (m_cancel && m_cancel->load(std::memory_order_relaxed))) return;
        qint64 published = 0;
        for (const Part& part : m_parts)
            published += part.published.load(std::memory_order_acquire) - part.from;
        if (published == m_published) return;
        m_published = published;
        EnvelopeProgress snapshot = take();
        const int known = snapshot.knownCount();
        if (known <= m_known) return;
        m_known = known;
        m_due = now + std::chrono::milliseconds(kProgressIntervalMs);
        m_report(std::move(snapshot));
    }

  private:
    // Each part's spans that lie whole within what it has published. A span across the
    // start of a part needs the part before to run on past its end, so it waits for the
    // result.
    EnvelopeProgress take() const {
        EnvelopeProgress out;
        const int points = int(m_env.points.size());
        out.points.assign(size_t(points), EnvelopePoint{});
        out.frames = m_env.frames;
        out.rate = m_env.rate;
        const std::vector<qint64>& starts = m_pieces.spanStarts;
        int floor = 0; // spans before this are taken already (empty spans sit on part starts)
        for (const Part& part : m_parts) {
            const qint64 until = part.published.load(std::memory_order_acquire);
            int first = int(std::lower_bound(starts.begin(), starts.end() - 1, part.from) - starts.begin());
            const int end =
                int(std::upper_bound(starts.begin() + 1, starts.end(), until) - (starts.begin() + 1));
            first = std::max(first, floor);
            if (end <= first) continue;
            size_t piece = m_pieces.indexOf(starts[size_t(first)]);
            for (int span = first; span < end; ++span) {
                int16_t lo = std::numeric_limits<int16_t>::max();
                int16_t hi = std::numeric_limits<int16_t>::min();
                for (; piece < m_pieces.count() && m_pieces.cuts[piece] < starts[size_t(span) + 1]; ++piece) {
                    lo = std::min(lo, part.pieces[piece].min);
                    hi = std::max(hi, part.pieces[piece].max);
                }
                if (lo <= hi) out.points[size_t(span)] = {lo, hi};
            }
            if (!out.known.empty() && out.known.back().end == first)
                out.known.back().end = end;
            else
                out.known.push_back({first, end});
            floor = end;
        }
        return out;
    }

    const EnvelopeProgressFn& m_report;
    const Pieces& m_pieces;
    const std::vector<Part>& m_parts;
    const Envelope& m_env;
    const std::atomic<bool>* m_cancel;
    std::chrono::steady_clock::time_point m_due{};
    qint64 m_published = 0;
    int m_known = 0;
};

} // namespace

bool EnvelopeProgress::isKnown(int span) const {
    const auto it =
        std::upper_bound(known.begin(), known.end(), span, [](int s, const Range& r) { return s < r.end; });
    return it != known.end() && it->first <= span;
}

int EnvelopeProgress::knownCount() const {
    int n = 0;
    for (const Range& r : known)
        n += r.end - r.first;
    return n;
}

std::optional<Envelope> computeEnvelope(const QString& nativePath, int points,
                                        const std::atomic<bool>* cancel, QString* error, int parts,
                                        const EnvelopeProgressFn& progress) {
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

    const Pieces pieces(env.frames, points);
    // Parts start at block starts, at least two blocks apart.
    if (parts <= 0) parts = defaultParts(env.frames);
    parts = int(std::clamp<qint64>(parts, 1, std::max<qint64>(1, env.frames / (2 * kBlockFrames))));
    std::vector<Part> work(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i) {
        Part& part = work[size_t(i)];
        part.from = spanStart(i, env.frames / kBlockFrames, parts) * kBlockFrames;
        part.to =
            i + 1 < parts ? spanStart(i + 1, env.frames / kBlockFrames, parts) * kBlockFrames : env.frames;
        part.published.store(part.from, std::memory_order_relaxed);
        part.pieces.resize(pieces.count());
        if (i > 0) part.hashes.resize(size_t((part.to - part.from + kBlockFrames - 1) / kBlockFrames));
    }
    {
        ProgressReporter reporter(progress, pieces, work, env, cancel);
        std::function<void()> tick;
        if (progress) tick = [&reporter] { reporter(); };
        QSemaphore helpersDone;
        std::vector<std::jthread> helpers;
        for (int i = 1; i < parts; ++i)
            helpers.emplace_back([&, i] {
                decodePart(nativePath, pieces, work, i, env.frames, cancel, {});
                helpersDone.release();
            });
        decodePart(nativePath, pieces, work, 0, env.frames, cancel, tick);
        // The other parts are still reported on while they finish.
        if (tick)
            while (!helpersDone.tryAcquire(parts - 1, 10))
                tick();
    }
    if (cancel && cancel->load()) {
        if (error) *error = QStringLiteral("cancelled");
        return std::nullopt;
    }
    if (!work[0].opened) {
        if (error) *error = QStringLiteral("the file could not be opened again");
        return std::nullopt;
    }

    // Each piece from the decoder trusted there, spans made of their pieces.
    qint64 reached = 0;
    int owner = 0;
    size_t piece = 0;
    qint64 span = 0;
    int lo = std::numeric_limits<int16_t>::max();
    int hi = std::numeric_limits<int16_t>::min();
    auto closeSpan = [&] {
        if (lo <= hi) env.points[size_t(span)] = {int16_t(lo), int16_t(hi)};
        lo = std::numeric_limits<int16_t>::max();
        hi = std::numeric_limits<int16_t>::min();
    };
    while (owner >= 0) {
        const Part& part = work[size_t(owner)];
        for (; piece < pieces.count() && pieces.cuts[piece] < part.reach; ++piece) {
            while (span + 1 < points && pieces.spanStarts[size_t(span) + 1] <= pieces.cuts[piece]) {
                closeSpan();
                ++span;
            }
            lo = std::min<int>(lo, part.pieces[piece].min);
            hi = std::max<int>(hi, part.pieces[piece].max);
        }
        reached = part.reach;
        owner = reached < env.frames ? part.handedTo : -1;
    }
    closeSpan();
    env.complete = reached >= env.frames;
    return env;
}

struct EnvelopeLoader::Job {
    std::atomic<bool> cancel{false};
    QMutex mutex;
    // Cleared under the mutex when the job is dropped; the loader's destructor drops it,
    // so that a worker holding the mutex always sees a live loader.
    EnvelopeLoader* owner = nullptr;
    // The newest partial result not yet handed over, and whether a delivery of it is on
    // its way to the owner's thread; under the mutex.
    std::shared_ptr<const EnvelopeProgress> pending;
    bool deliveryPosted = false;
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
    m_job->pending.reset();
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
        // Partial results go to the owner's thread queued, never waiting for it; while one
        // is on its way, newer ones only replace what it will pick up.
        auto report = [&job, &nativePath](EnvelopeProgress&& partial) {
            auto shared = std::make_shared<const EnvelopeProgress>(std::move(partial));
            QMutexLocker lock(&job->mutex);
            EnvelopeLoader* owner = job->owner;
            if (!owner || job->cancel) return;
            job->pending = std::move(shared);
            if (job->deliveryPosted) return;
            job->deliveryPosted = true;
            QMetaObject::invokeMethod(
                owner,
                [owner, job, nativePath] {
                    QMutexLocker lock(&job->mutex);
                    std::shared_ptr<const EnvelopeProgress> partial = std::move(job->pending);
                    job->deliveryPosted = false;
                    lock.unlock();
                    if (owner->m_job != job || !partial) return;
                    Q_EMIT owner->progressed(nativePath, partial);
                },
                Qt::QueuedConnection);
        };
        std::optional<Envelope> env = computeEnvelope(nativePath, points, &job->cancel, nullptr, 0, report);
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

#pragma once
// The waveform of a recording as a min/max envelope: the recording's frames cut into N
// equal spans, and for each the lowest and highest sample of any channel. Decoded by the
// player's own decoder, streaming, and cancellable between chunks.
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace drevan::media {

struct EnvelopePoint {
    int16_t min = 0;
    int16_t max = 0;
    bool operator==(const EnvelopePoint&) const = default;
};

struct Envelope {
    std::vector<EnvelopePoint> points; // spans without a frame (a very short file): 0, 0
    qint64 frames = 0;
    int rate = 0;
    bool complete = true; // false: the file broke off; the points after that are 0, 0
};

// What is known of an envelope while it is being computed: the spans each decoder has
// finished so far. The first part's spans are final; a later part's are its own decoder's,
// which the result may still replace near the part's start (see computeEnvelope).
struct EnvelopeProgress {
    struct Range {
        int first = 0;
        int end = 0; // one past the last span
        bool operator==(const Range&) const = default;
    };
    std::vector<EnvelopePoint> points; // every span; those outside `known` are 0, 0
    std::vector<Range> known;          // ascending, disjoint, not touching
    qint64 frames = 0;
    int rate = 0;

    bool isKnown(int span) const;
    int knownCount() const;
};

using EnvelopeProgressFn = std::function<void(EnvelopeProgress&&)>;

// The envelope of `points` spans (>= 1); nothing when the file cannot be opened or
// `cancel` was set. Spans start at frame i * frames / points. A long recording is decoded
// in `parts` parts side by side (0: one per core, when it is long enough to pay); the
// result is the same as one pass gives, however many parts.
//
// `progress`, when given, is called on the calling thread with what is known so far: as
// soon as the first spans are done, then at most every kProgressIntervalMs while more come.
constexpr int kProgressIntervalMs = 50;
std::optional<Envelope> computeEnvelope(const QString& nativePath, int points,
                                        const std::atomic<bool>* cancel, QString* error = nullptr,
                                        int parts = 0, const EnvelopeProgressFn& progress = {});

// Computes envelopes on the thread pool, one at a time as far as the caller sees: a new
// load() or cancel() stops the one in progress, whose partial and final results are then
// never reported. What is known on the way arrives as progressed(), queued and coalesced:
// a slow receiver gets the newest state, not a backlog.
class EnvelopeLoader : public QObject {
    Q_OBJECT
  public:
    explicit EnvelopeLoader(QObject* parent = nullptr);
    ~EnvelopeLoader() override;

    void load(const QString& nativePath, int points);
    void cancel();
    bool isBusy() const { return m_busy; }

  Q_SIGNALS:
    void progressed(const QString& nativePath,
                    std::shared_ptr<const drevan::media::EnvelopeProgress> partial);
    void ready(const QString& nativePath, std::shared_ptr<const drevan::media::Envelope> envelope);
    void failed(const QString& nativePath);

  private:
    struct Job;
    std::shared_ptr<Job> m_job;
    bool m_busy = false;
};

} // namespace drevan::media

#pragma once
// The waveform of a recording as a min/max envelope: the recording's frames cut into N
// equal spans, and for each the lowest and highest sample of any channel. Decoded by the
// player's own decoder, streaming, and cancellable between chunks.
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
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

// The envelope of `points` spans (>= 1); nothing when the file cannot be opened or
// `cancel` was set. Spans start at frame i * frames / points. A long recording is decoded
// in `parts` parts side by side (0: one per core, when it is long enough to pay); the
// result is the same as one pass gives, however many parts.
std::optional<Envelope> computeEnvelope(const QString& nativePath, int points,
                                        const std::atomic<bool>* cancel, QString* error = nullptr,
                                        int parts = 0);

// Computes envelopes on the thread pool, one at a time as far as the caller sees: a new
// load() or cancel() stops the one in progress, whose result is then never reported.
class EnvelopeLoader : public QObject {
    Q_OBJECT
  public:
    explicit EnvelopeLoader(QObject* parent = nullptr);
    ~EnvelopeLoader() override;

    void load(const QString& nativePath, int points);
    void cancel();
    bool isBusy() const { return m_busy; }

  Q_SIGNALS:
    void ready(const QString& nativePath, std::shared_ptr<const drevan::media::Envelope> envelope);
    void failed(const QString& nativePath);

  private:
    struct Job;
    std::shared_ptr<Job> m_job;
    bool m_busy = false;
};

} // namespace drevan::media

/*
 * Draws a recording's min/max envelope, computed by an EnvelopeLoader, together with a playback
 * marker. setRecording clears what was shown and starts or cancels loading. The loader's signals
 * are taken only when they name the current path, so late results for an earlier recording are
 * ignored. Partial progress is drawn until the finished envelope arrives. A failure clears both
 * and emits envelopeChanged, just as a success does.
 */
#include "app/ui/WaveformView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace drevan {

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Waveform"));
    setAccessibleName(QStringLiteral("Hullámforma"));
    setToolTip(QStringLiteral("Hullámforma: lejátszás közben egy kattintás oda ugrik"));
    setMinimumHeight(fontMetrics().height() * 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_loader, &media::EnvelopeLoader::progressed, this,
            [this](const QString& path, std::shared_ptr<const media::EnvelopeProgress> partial) {
                // Once m_envelope is set, a late progress report would replace the finished
                // drawing with a partial one, so it is ignored.
                if (path != m_path || m_envelope) return;
                m_partial = std::move(partial);
                update();
                Q_EMIT envelopeGrew();
            });
    connect(&m_loader, &media::EnvelopeLoader::ready, this,
            [this](const QString& path, std::shared_ptr<const media::Envelope> envelope) {
                if (path != m_path) return;
                m_envelope = std::move(envelope);
                m_partial.reset();
                update();
                Q_EMIT envelopeChanged();
            });
    connect(&m_loader, &media::EnvelopeLoader::failed, this, [this](const QString& path) {
        if (path != m_path) return;
        m_envelope.reset();
        m_partial.reset();
        update();
        Q_EMIT envelopeChanged();
    });
}

QSize WaveformView::sizeHint() const {
    return {160, fontMetrics().height() * 3};
}

void WaveformView::setRecording(const QString& nativePath) {
    // Setting the same path again keeps the envelope that is loaded or loading and does not
    // restart the work.
    if (nativePath == m_path) return;
    m_path = nativePath;
    m_envelope.reset();
    m_partial.reset();
    // An empty path cancels the loader; any other path asks it for kPoints envelope points of the
    // new recording.
    if (m_path.isEmpty())
        m_loader.cancel();
    else
        m_loader.load(m_path, kPoints);
    update();
}

void WaveformView::setPosition(double fraction) {
    if (fraction == m_position) return;
    m_position = fraction;
    update();
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // The finished envelope, or the spans known so far; a column over none of them stays
    // empty.
    const std::vector<media::EnvelopePoint>* points = m_envelope  ? &m_envelope->points
                                                      : m_partial ? &m_partial->points
                                                                  : nullptr;
    if (!points || points->empty()) return;
    const media::EnvelopeProgress* partial = m_envelope ? nullptr : m_partial.get();
    const int w = width();
    const double mid = height() / 2.0;
    // Maps a 16-bit sample extreme to half the height less one pixel. With height 40, mid is 20
    // and 32767 lands at about y 1.
    const double scale = (height() / 2.0 - 1) / 32768.0;
    // Each pixel column draws the extremes of the spans under it.
    p.setPen(palette().color(QPalette::Highlight));
    const size_t n = points->size();
    for (int x = 0; x < w; ++x) {
        // Column x covers points x·n/w up to (x+1)·n/w, computed in 64 bits. With n 2000 and w 500
        // that is four points per column. When w is larger than n the span would be empty, so at
        // least one point is taken: with w 4000, columns 0 and 1 both draw point 0.
        const size_t from = size_t(qint64(x) * qint64(n) / w);
        const size_t to = std::max(from + 1, size_t(qint64(x + 1) * qint64(n) / w));
        // lo and hi start at 0, so each drawn line also reaches the centre even when every extreme
        // has the same sign.
        int lo = 0, hi = 0;
        bool any = false;
        for (size_t i = from; i < std::min(to, n); ++i) {
            // In a partial envelope, points the progress does not report as known are left out of
            // the column's extremes.
            if (partial && !partial->isKnown(int(i))) continue;
            any = true;
            lo = std::min<int>(lo, (*points)[i].min);
            hi = std::max<int>(hi, (*points)[i].max);
        }
        if (any) p.drawLine(QPointF(x + 0.5, mid - hi * scale), QPointF(x + 0.5, mid - lo * scale));
    }
    if (m_position >= 0) {
        // The marker is clamped into the widget and placed on pixel centres: 0 gives x 0.5 and 1
        // gives x w − 0.5.
        const double x = std::clamp(m_position, 0.0, 1.0) * (w - 1) + 0.5;
        p.setPen(QPen(palette().color(QPalette::Text), 1));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    // A button other than the left one, or a press before any envelope exists, goes to the base
    // class and asks for no seek.
    if (event->button() != Qt::LeftButton || (!m_envelope && !m_partial))
        return QWidget::mousePressEvent(event);
    // The fraction is the click's x divided by the width, clamped to 0..1; max(1, width) keeps a
    // zero width from causing a division by zero.
    Q_EMIT seekRequested(std::clamp(event->position().x() / std::max(1, width()), 0.0, 1.0));
}

} // namespace drevan

#pragma once
// The selected recording's waveform in the player panel: its min/max envelope, computed
// off the window's thread and drawn as it comes, with the playing position drawn on it. A click asks for a
// seek; whether one happens is the player's rule. A recording that cannot be decoded
// shows nothing.
#include "media/Envelope.h"

#include <QWidget>

#include <memory>

namespace drevan {

class WaveformView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPoints = 2000;

    explicit WaveformView(QWidget* parent = nullptr);

    // The recording to show (a native path; empty: none). A new one drops the work on
    // the previous one at once.
    void setRecording(const QString& nativePath);
    QString recording() const { return m_path; }
    // Where the player is, 0..1; below 0 when it is not playing.
    void setPosition(double fraction);
    double position() const { return m_position; }

    // The finished envelope; until it is there, what is known of it so far.
    bool hasEnvelope() const { return m_envelope != nullptr; }
    bool isLoading() const { return m_loader.isBusy(); }
    const media::Envelope* envelope() const { return m_envelope.get(); }
    const media::EnvelopeProgress* partial() const { return m_partial.get(); }

    QSize sizeHint() const override;

  Q_SIGNALS:
    void seekRequested(double fraction);
    // The envelope of the current recording arrived, or it cannot be decoded.
    void envelopeChanged();
    // More of the current recording's envelope is known and drawn.
    void envelopeGrew();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    media::EnvelopeLoader m_loader;
    QString m_path;
    std::shared_ptr<const media::Envelope> m_envelope;
    std::shared_ptr<const media::EnvelopeProgress> m_partial;
    double m_position = -1;
};

} // namespace drevan

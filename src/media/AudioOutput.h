#pragma once
// Where decoded samples go. The player hands an output a pull source (signed 16-bit,
// interleaved, at the recording's own rate) and learns from it how much has been heard
// and when the last sample has been played. QtAudioOutput plays through the desktop's
// audio system; ClockAudioOutput consumes samples as a test clock tells it to.
#include "media/PcmStream.h"

#include <QObject>
#include <QString>

namespace drevan::media {

class AudioOutput : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Starts pulling from `source` (its rate and channels). False, with the reason, when no device can play
    // it; nothing is then left running.
    virtual bool start(PcmStream* source, QString* error) = 0;
    // Stops at once; no drained() follows.
    virtual void stop() = 0;
    // Microseconds of sound played since the last start().
    virtual qint64 playedUSecs() const = 0;

  Q_SIGNALS:
    // The source has ended and everything it gave has been played.
    void drained();
    // The device gave up while playing (for example, it was removed).
    void failed(const QString& reason);
};

} // namespace drevan::media

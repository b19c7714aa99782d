#include "media/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDateTime>
#include <QMediaDevices>

namespace drevan::media {
namespace {

// What the sink pulls: the recording's samples, from a source that never says it has
// ended. Qt's PulseAudio sink (6.4) answers an underflow at the end of its source by
// asking the sound server to drain the stream with a callback into the sink, and that
// request outlives the sink: stopping it disconnects the stream without cancelling the
// request, so a drain confirmed while the stop is under way calls into a deleted sink
// on the sound server's thread. The end is ours to find instead (the source's own
// atEnd() and the played time, below); all the sink does at its end is go idle. It
// also keeps the sound server's thread from reading the decoder's state, which only
// the main thread may touch.
class SinkFeed : public QIODevice {
  public:
    SinkFeed(PcmStream* source, QObject* parent) : QIODevice(parent), m_source(source) {}
    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    // Read by the sink on the main thread only, when it opens its stream.
    qint64 bytesAvailable() const override { return m_source->bytesAvailable(); }

  protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_source->read(data, maxSize); }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    PcmStream* m_source;
};

} // namespace

QtAudioOutput::QtAudioOutput(QObject* parent) : AudioOutput(parent) {
    m_drainPoll.setInterval(20);
    connect(&m_drainPoll, &QTimer::timeout, this, &QtAudioOutput::checkDrained);
}

QtAudioOutput::~QtAudioOutput() {
    stop();
    // Sinks stopped but not yet deleted go now, while this output is still whole: a
    // sink's destructor lets pending events run, and some may be ours.
    const QList<QAudioSink*> stopped = findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(stopped);
}

bool QtAudioOutput::start(PcmStream* source, QString* error) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        if (error) *error = QStringLiteral("Nincs hangkimeneti eszköz (a hangrendszer nem érhető el).");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(source->rate());
    format.setChannelCount(source->channels());
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        if (error)
            *error = QStringLiteral("A hangeszköz (%1) nem játssza le ezt a formátumot: %2 Hz, %3 csatorna.")
                         .arg(device.description())
                         .arg(source->rate())
                         .arg(source->channels());
        return false;
    }
    m_sink = new QAudioSink(device, format, this);
    // Queued: the sink may report from the sound server's thread, and a report handled
    // at once from inside the sink's own calls could stop, and so delete, the sink under
    // them. The slot reads the current state, so a late report is harmless.
    connect(m_sink, &QAudioSink::stateChanged, this, &QtAudioOutput::onStateChanged, Qt::QueuedConnection);
    m_source = source;
    auto* feed = new SinkFeed(source, m_sink); // lives as long as the sink that pulls from it
    feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sink->start(feed);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        if (error) *error = QStringLiteral("A hangeszköz (%1) nem indítható.").arg(device.description());
        stop();
        return false;
    }
    return true;
}

void QtAudioOutput::stop() {
    m_drainPoll.stop();
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    m_source = nullptr;
}

qint64 QtAudioOutput::playedUSecs() const {
    return m_sink ? m_sink->processedUSecs() : 0;
}

void QtAudioOutput::onStateChanged() {
    if (!m_sink) return;
    const QAudio::Error error = m_sink->error();
    if (error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError) {
        stop();
        Q_EMIT failed(QStringLiteral("A hangeszköz lejátszás közben hibát jelzett."));
        return;
    }
    // Idle at the end of the source means everything has been handed to the sound
    // server, not that it has been heard: the end is reported once it has played.
    if (m_sink->state() == QAudio::IdleState && m_source && m_source->atEnd() && !m_drainPoll.isActive()) {
        m_drainDeadline =
            QDateTime::currentMSecsSinceEpoch() + 3000 + (m_source->deliveredUSecs() - playedUSecs()) / 1000;
        m_drainPoll.start();
        checkDrained();
    }
}

void QtAudioOutput::checkDrained() {
    if (!m_sink || !m_source) return;
    const bool played = playedUSecs() >= m_source->deliveredUSecs() - 20000;
    if (played || QDateTime::currentMSecsSinceEpoch() >= m_drainDeadline) {
        m_drainPoll.stop();
        Q_EMIT drained();
    }
}

} // namespace drevan::media

#include "media/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDateTime>
#include <QMediaDevices>

namespace drevan::media {

QtAudioOutput::QtAudioOutput(QObject* parent) : AudioOutput(parent) {
    m_drainPoll.setInterval(20);
    connect(&m_drainPoll, &QTimer::timeout, this, &QtAudioOutput::checkDrained);
}

QtAudioOutput::~QtAudioOutput() {
    stop();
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
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &QtAudioOutput::onStateChanged);
    m_source = source;
    m_sink->start(source);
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
        m_sink.reset();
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

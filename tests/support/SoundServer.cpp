/*
 * Checks whether a sound server is reachable, and steers PulseAudio clients by writing a client
 * configuration and setting PULSE_CLIENTCONFIG and PULSE_SERVER.
 */
#include "SoundServer.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>

namespace testsupport {

QString soundServerProblem() {
    // Any listed audio output counts as a reachable server.
    if (!QMediaDevices::audioOutputs().isEmpty()) return {};
    return QStringLiteral("no sound server reachable (PULSE_SERVER=%1): run the tests with scripts/test.sh, "
                          "which starts a PulseAudio daemon with a null sink, or leave them out with "
                          "`ctest -LE audio`")
        .arg(QString::fromLocal8Bit(qgetenv("PULSE_SERVER")));
}

void forbidSoundServerStart(const QString& scratchDir) {
    QFile conf(QDir(scratchDir).filePath(QStringLiteral("client.conf")));
    if (conf.open(QIODevice::WriteOnly)) conf.write("autospawn = no\n");
    conf.close();
    // The variable points at the file even when the write failed.
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(conf.fileName()));
}

void cutOffSoundServer(const QString& scratchDir) {
    forbidSoundServerStart(scratchDir);
    // Nothing listens at this path inside the scratch folder, so connecting fails, and because
    // autospawn is off no server starts in its place.
    qputenv("PULSE_SERVER", QFile::encodeName(QDir(scratchDir).filePath(QStringLiteral("no-server"))));
}

} // namespace testsupport

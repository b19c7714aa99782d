/*
 * Starts a child program, waits for it within a time limit, and records how it ended together with
 * its output; describe() turns that record into a failure message.
 */
#include "Process.h"

#include <QProcess>

namespace testsupport {

QString ProcessResult::describe() const {
    QString how;
    if (!started)
        how = QStringLiteral("did not start");
    else if (!finished)
        how = QStringLiteral("still running at the time limit (killed)");
    else if (crashed)
        how = QStringLiteral("crashed");
    else
        how = QStringLiteral("exit code %1").arg(code);
    return how + QStringLiteral("; stderr: ") + QString::fromUtf8(err);
}

ProcessResult runProcess(const QString& program, const QStringList& args, int timeoutMs,
                         const QByteArray& input) {
    ProcessResult r;
    QProcess p;
    p.start(program, args);
    r.started = p.waitForStarted(timeoutMs);
    if (!r.started) {
        r.err = p.errorString().toUtf8();
        return r;
    }
    if (!input.isEmpty()) p.write(input);
    // The write channel is closed even when there is no input, so a child that reads standard
    // input sees end of file instead of waiting.
    p.closeWriteChannel();
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        // After the kill, a short wait lets the output still be collected below.
        p.waitForFinished(5000);
        r.code = -2;
    } else if (p.exitStatus() != QProcess::NormalExit) {
        r.crashed = true;
        r.code = -1;
    } else {
        r.code = p.exitCode();
    }
    r.out = p.readAllStandardOutput();
    r.err += p.readAllStandardError();
    return r;
}

QString python() {
    // DREVAN_PYTHON is a string macro set when the build is configured.
    return QStringLiteral(DREVAN_PYTHON);
}

} // namespace testsupport

#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// How a child program ended. A child still running at the time limit is killed and
// never counts as a success, whatever its exit code would have read.
struct ProcessResult {
    bool started = false;
    bool finished = false; // ended by itself within the time limit
    bool crashed = false;
    int code = -1; // the exit code when it ended normally; -1 crashed, -2 timed out
    QByteArray out, err;
    bool succeeded() const { return finished && !crashed && code == 0; }
    // For failure messages: how it ended and what it said on its error output.
    QString describe() const;
};

ProcessResult runProcess(const QString& program, const QStringList& args, int timeoutMs,
                         const QByteArray& input = {});

// The Python the build was configured with.
QString python();

} // namespace testsupport

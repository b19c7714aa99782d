/*
 * Runs the read-back script with the configured Python and parses its standard output as one JSON
 * object. A failure is logged and leaves an empty object.
 */
#include "ReadBack.h"

#include "Process.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace testsupport {

QJsonObject readBack(const QString& kind, const QStringList& files) {
    const ProcessResult r = runProcess(
        python(), QStringList{QStringLiteral(DREVAN_SOURCE_DIR "/tests/export/readback.py"), kind} + files,
        600000);
    if (!r.succeeded()) {
        qWarning().noquote() << "read-back failed:" << r.describe();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    // After a parse error the document is null, so object() returns an empty object and the
    // caller's comparison fails.
    if (error.error != QJsonParseError::NoError)
        qWarning() << "bad JSON from read-back:" << error.errorString();
    return doc.object();
}

QStringList strings(const QJsonValue& v) {
    QStringList out;
    // A value that is not a string comes out as an empty string.
    for (const QJsonValue& x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace testsupport

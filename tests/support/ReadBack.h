#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace testsupport {

// Reads exported files back with tests/export/readback.py (xlrd, the package XML,
// LibreOffice): `kind` is what the script reads ("xls", "xlsx", "doc", ...). Returns an
// empty object, and says why, when the script fails: the caller's comparison then fails.
QJsonObject readBack(const QString& kind, const QStringList& files);

// The strings of a JSON array.
QStringList strings(const QJsonValue& v);

} // namespace testsupport

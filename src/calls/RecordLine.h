#pragma once
// A record line of the recorder: comma-separated fields, empty pieces dropped, single
// or double quotes protect commas and stay part of the field.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

namespace drevan::calls {

QStringList splitRecordLine(QStringView line);

// The same fields as views into `line`, without copying: the list builder splits two
// lines per call, and a million calls make the copies count.
using RecordFields = QVarLengthArray<QStringView, 12>;
void splitRecordLine(QStringView line, RecordFields& fields);
inline QStringView fieldAt(const RecordFields& fields, qsizetype i) {
    return i < fields.size() ? fields[i] : QStringView();
}

// Directions as the list shows them (also the filter captions).
inline const QString& incomingText() {
    static const QString s = QStringLiteral("Bejövö");
    return s;
}
inline const QString& outgoingText() {
    static const QString s = QStringLiteral("Kimenö");
    return s;
}
inline const QString& unknownNumberText() {
    static const QString s = QStringLiteral("Ismeretlen");
    return s;
}

} // namespace drevan::calls

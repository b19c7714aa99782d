#pragma once
// A record line of the recorder: comma-separated fields, empty pieces dropped, single
// or double quotes protect commas and stay part of the field.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace drevan::calls {

QStringList splitRecordLine(QStringView line);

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

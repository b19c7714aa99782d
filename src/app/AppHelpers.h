#pragma once
// Small helpers shared by the link, the list builder and the main window.
#include <QString>
#include <QtGlobal>

namespace drevan {

// Removes one trailing CR LF, if the text is at least two characters long.
QString StripLineEnd(const QString& text);
// Bit n of the value (n taken modulo 32).
inline int BitOf(quint32 value, int n) {
    return int((value >> (unsigned(n) & 31u)) & 1u);
}
QString RemoveChar(const QString& text, QChar c);
QString Int64Text(qint64 value);

} // namespace drevan

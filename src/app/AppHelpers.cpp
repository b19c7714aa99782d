/*
 * Small string helpers: drop one trailing CR LF, remove every copy of a character, and print a
 * 64-bit integer in decimal.
 */
#include "app/AppHelpers.h"

namespace drevan {

QString StripLineEnd(const QString& text) {
    // Only one pair is cut, so "ab" followed by two CR LF pairs keeps one; a lone CR or LF stays.
    if (text.size() >= 2 && text.endsWith(QLatin1String("\r\n"))) return text.left(text.size() - 2);
    return text;
}

QString RemoveChar(const QString& text, QChar c) {
    QString out = text;
    out.remove(c);
    return out;
}

QString Int64Text(qint64 value) {
    return QString::number(value);
}

} // namespace drevan

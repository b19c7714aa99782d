#include "calls/RecordLine.h"

namespace drevan::calls {

QStringList splitRecordLine(QStringView line) {
    QStringList fields;
    QString current;
    QChar quote; // the quote character that is open, or null
    auto flush = [&] {
        if (!current.isEmpty()) fields.append(current);
        current.clear();
    };
    for (const QChar c : line) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char(',')) {
            flush();
        } else {
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) quote = c;
            current += c;
        }
    }
    flush();
    return fields;
}

} // namespace drevan::calls

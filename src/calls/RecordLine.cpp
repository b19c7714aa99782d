#include "calls/RecordLine.h"

namespace drevan::calls {

void splitRecordLine(QStringView line, RecordFields& fields) {
    fields.clear();
    qsizetype start = 0;
    QChar quote; // the quote character that is open, or null
    auto flush = [&](qsizetype end) {
        if (end > start) fields.append(line.mid(start, end - start));
        start = end + 1;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char(',')) {
            flush(i);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
    }
    flush(line.size());
}

QStringList splitRecordLine(QStringView line) {
    RecordFields views;
    splitRecordLine(line, views);
    QStringList fields;
    fields.reserve(views.size());
    for (QStringView v : views)
        fields.append(v.toString());
    return fields;
}

} // namespace drevan::calls

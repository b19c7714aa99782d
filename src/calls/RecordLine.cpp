#include "calls/RecordLine.h"

namespace drevan::calls {

void splitRecordLine(QStringView line, RecordFields& fields) {
    fields.clear();
    // Two lines per call of a million-call list: plain UTF-16 units, and a quoted piece
    // skipped in one search for its closing quote.
    const char16_t* const text = line.utf16();
    const qsizetype n = line.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (c == u',') {
            if (i > start) fields.append(QStringView(text + start, i - start));
            start = ++i;
        } else if (c == u'"' || c == u'\'') {
            ++i;
            while (i < n && text[i] != c)
                ++i;
            if (i < n) ++i; // past the closing quote
        } else {
            ++i;
        }
    }
    if (n > start) fields.append(QStringView(text + start, n - start));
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

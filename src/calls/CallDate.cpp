#include "calls/CallDate.h"

namespace drevan::calls {
namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

struct Reader {
    QStringView text;
    qsizetype pos = 0;

    void skipBlanks() {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
    }
    bool atEnd() const { return pos >= text.size(); }
    bool take(QChar c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Unsigned decimal; at most nine digits, so that no value can overflow.
    std::optional<int> number() {
        int value = 0;
        int digits = 0;
        while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
            if (++digits > 9) return std::nullopt;
            value = value * 10 + (text[pos].unicode() - '0');
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }
};

} // namespace

QString formatCallDate(QDate date) {
    if (!date.isValid()) return QString();
    return QString::asprintf("%04d. %02d. %02d.", date.year(), date.month(), date.day());
}

QDate readCallDate(QStringView text) {
    Reader r{text};
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        r.skipBlanks();
        const auto n = r.number();
        if (!n) return QDate();
        parts[i] = *n;
        r.skipBlanks();
        if (i < 2 && !r.take(QLatin1Char('.'))) return QDate();
    }
    r.take(QLatin1Char('.'));
    r.skipBlanks();
    if (!r.atEnd()) return QDate();
    // QDate accepts month/day out of range as invalid, year 0 as invalid.
    return QDate(parts[0], parts[1], parts[2]);
}

int readCallTime(QStringView text) {
    Reader r{text};
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        r.skipBlanks();
        const auto n = r.number();
        if (!n) return -1;
        parts[count++] = *n;
        r.skipBlanks();
        if (count == 3 || !r.take(QLatin1Char(':'))) break;
    }
    if (!r.atEnd() || count < 2) return -1;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::optional<qint64> readInteger(QStringView text) {
    Reader r{text};
    r.skipBlanks();
    bool negative = false;
    if (r.take(QLatin1Char('-')))
        negative = true;
    else
        r.take(QLatin1Char('+'));
    // Any run of digits is an integer. Leading zeros add nothing; beyond eighteen
    // significant digits the value stays at 10^18, above every line, operator and side
    // number a recorder writes, so that such a value still compares as a big one.
    constexpr qint64 kCeiling = 1000000000000000000;
    qint64 value = 0;
    int digits = 0;
    while (!r.atEnd() && r.text[r.pos] >= QLatin1Char('0') && r.text[r.pos] <= QLatin1Char('9')) {
        ++digits;
        const int digit = r.text[r.pos].unicode() - '0';
        value = value <= (kCeiling - digit) / 10 ? value * 10 + digit : kCeiling;
        ++r.pos;
    }
    if (digits == 0) return std::nullopt;
    r.skipBlanks();
    if (!r.atEnd()) return std::nullopt;
    return negative ? -value : value;
}

} // namespace drevan::calls

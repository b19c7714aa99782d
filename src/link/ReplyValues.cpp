/*
 * Parses decimal integers from reply lines without any locale. readInt64 and readInt32 require the
 * whole text to be one value, with only spaces or tabs around it, while scanIntegers reads values
 * one after another as scanf would. All of them rest on readSignedDigits, which reports overflow
 * rather than wrapping.
 */
#include "link/ReplyValues.h"

#include <limits>

namespace drevan::link {
namespace {
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads [sign]digits at `pos`; on success moves `pos` behind the digits. Overflow of
// 64 bits counts as unreadable.
std::optional<qint64> readSignedDigits(QStringView text, qsizetype& pos) {
    qsizetype i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype digitsStart = i;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    while (i < text.size() && isDigit(text[i])) {
        const int d = text[i].unicode() - '0';
        // Checks before multiplying that value*10 - d stays at or above lowest: with value
        // -922337203685477580, d 8 passes and gives lowest, while d 9 fails.
        if (value < (lowest + d) / 10) return std::nullopt;
        value = value * 10 - d;
        ++i;
    }
    // A lone sign or no digit fails and leaves pos where it was.
    if (i == digitsStart) return std::nullopt;
    if (!negative) {
        // Only an unsigned "9223372036854775808" reaches lowest here, and it has no positive
        // counterpart.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    pos = i;
    return value;
}
} // namespace

std::optional<qint64> readInt64(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    const auto value = readSignedDigits(text, pos);
    if (!value) return std::nullopt;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    if (pos != text.size()) return std::nullopt;
    return value;
}

std::optional<int> readInt32(QStringView text) {
    const auto value = readInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

int scanIntegers(QStringView text, int* out, int max) {
    qsizetype pos = 0;
    int count = 0;
    while (count < max) {
        // Unlike readInt64, any Unicode space is skipped, and text after the last value read is
        // ignored.
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
        const auto value = readSignedDigits(text, pos);
        // The first unreadable or out-of-range value ends the scan and keeps what was stored: "5 x
        // 7" gives 1.
        if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
            break;
        out[count++] = int(*value);
    }
    return count;
}

QString int64Text(qint64 value) {
    return QString::number(value);
}

QString receivedBytesText(qint64 byteCount) {
    return QStringLiteral("Fogadott: %1 byte").arg(int64Text(byteCount));
}

} // namespace drevan::link

#pragma once
// Readers and writers for the values that stand on the lines of a reply. They are
// independent of the locale: the recorder writes plain decimal digits whatever the
// client's system settings are.
#include <QString>
#include <QStringView>
#include <optional>

namespace drevan::link {

// A decimal integer with an optional sign; blanks (space, tab) around it are allowed.
// Nothing else: no thousand separators, no hexadecimal, no trailing text.
std::optional<qint64> readInt64(QStringView text);
// As readInt64, but the value must fit 32 bits.
std::optional<int> readInt32(QStringView text);

// Reads up to `max` integers from a line the way "%d %d ..." does: blanks before each
// value are skipped and the reading stops at the first value that cannot be read (or
// that does not fit 32 bits). Returns how many values were stored in `out`.
int scanIntegers(QStringView text, int* out, int max);

// Signed decimal digits of a 64-bit value.
QString int64Text(qint64 value);

// "Fogadott: %s byte", the received-bytes text of the status bar.
QString receivedBytesText(qint64 byteCount);

} // namespace drevan::link

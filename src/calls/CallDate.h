#pragma once
// Dates and times of the call list. The list, the filter conditions and the records the
// local search writes all carry dates as "yyyy. MM. dd." texts; everything that reads or
// writes such a text goes through these functions, so that the digits never depend on
// the locale and every reader accepts the same forms.
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace drevan::calls {

// "yyyy. MM. dd.", ASCII digits whatever the locale. An invalid date gives "".
QString formatCallDate(QDate date);

// Three decimal integers (year, month, day) separated by '.'; blanks around them and a
// final '.' are ignored. A date that does not exist counts as unreadable (invalid QDate).
QDate readCallDate(QStringView text);

// "h:mm" or "h:mm:ss" (blanks around the numbers ignored) as seconds since midnight;
// -1 when the text is not such a time.
int readCallTime(QStringView text);

// A decimal integer with an optional sign and surrounding blanks; nothing else. Its
// size is kept up to 10^18 (or down to -10^18).
std::optional<qint64> readInteger(QStringView text);

} // namespace drevan::calls

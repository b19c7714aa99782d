#pragma once
// Parsing of the recorder's lost.csv: the delimiter is guessed from the first two lines,
// fields may be quoted, and a vertical tab inside a field stands for a line break.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace drevan::book::lostcsv {

// Fields of one line past this are dropped: no lost call has that many, and a single
// enormous line of delimiters must not turn into millions of cells.
inline constexpr int MaxFields = 1024;

// Lines past this are dropped, for the same reason: a list of a million lost calls is
// far beyond any recorder, while a file of empty lines would cost memory per line.
inline constexpr qsizetype MaxLines = 1000000;

// Splits at CR, LF or CR LF; a final line break starts no new line. The lines past
// `maxLines` are counted into `dropped` (when given).
QStringList splitLines(QStringView text, qsizetype maxLines = MaxLines, qsizetype* dropped = nullptr);

// The candidates in order of preference.
inline constexpr char16_t Candidates[] = {u',', u';', u'#', u'\t', u'|', u'@', u'*', u'-', u'+', u'&'};

// Occurrences of `c` in `line` where a run counts once when its length is odd and not at
// all when even (a doubled character is no delimiter).
int oddRunCount(QStringView line, QChar c);

// The delimiter for a file whose first two lines are given (an absent second line is
// empty); nothing when no candidate occurs in either line.
std::optional<QChar> detectDelimiter(QStringView line1, QStringView line2);

// The fields of one line (at least one, at most MaxFields).
QStringList splitFields(QStringView line, std::optional<QChar> delimiter);

// The whole file text: one field list per line; no lines for an empty text. The lines
// past MaxLines, the newest calls of a recorder that appends, are counted into `dropped`.
QList<QStringList> parse(QStringView text, qsizetype* dropped = nullptr);

} // namespace drevan::book::lostcsv

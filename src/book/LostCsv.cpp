/*
 * Turns the text of lost.csv into rows of fields. The text is split into lines, keeping at most a
 * cap and only counting the rest. The delimiter is guessed once from the first two lines and then
 * used to split every line, with double-quote handling. parse runs these steps in that order.
 */
#include "book/LostCsv.h"

#include <iterator>

namespace drevan::book::lostcsv {

// CR, LF and CRLF each end one line, so "a\r\nb\rc" gives "a", "b", "c". A final line with no
// terminator is still added, and empty text gives no lines.
QStringList splitLines(QStringView text, qsizetype maxLines, qsizetype* dropped) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    if (dropped) *dropped = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.sliced(start, i - start).toString());
        // The cap is checked after appending. With maxLines 2, "a\nb\nc\nd" keeps "a" and "b" and
        // counts 2 dropped lines: "c" by its terminator and "d" as a trailing line.
        if (lines.size() >= maxLines) {
            if (dropped) {
                // The rest is only counted, as splitting it would count it.
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
                start = i + 1;
                for (++i; i < n; ++i) {
                    if (text[i] != u'\r' && text[i] != u'\n') continue;
                    ++*dropped;
                    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
                    start = i + 1;
                }
                if (start < n) ++*dropped;
            }
            return lines;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.sliced(start).toString());
    return lines;
}

// Counts maximal runs of c that have odd length. For ';' in "a;;b;c" the run ";;" is even and ";"
// is odd, which gives 1.
int oddRunCount(QStringView line, QChar c) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line[i] != c) {
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i < n && line[i] == c) {
            ++run;
            ++i;
        }
        if (run % 2 == 1) ++count;
    }
    return count;
}

namespace {
// The candidate with the highest count that is equal, and not zero, in both lines.
std::optional<QChar> sameInBoth(const int (&a)[std::size(Candidates)],
                                const int (&b)[std::size(Candidates)]) {
    int best = -1;
    for (size_t k = 0; k < std::size(Candidates); ++k)
        if (a[k] != 0 && a[k] == b[k] && (best < 0 || a[k] > a[best])) best = int(k);
    if (best < 0) return std::nullopt;
    return QChar(Candidates[best]);
}
} // namespace

// Three passes: odd-run counts equal in both lines, then plain counts equal in both lines, then
// the highest count in either line. If no candidate occurs at all, there is no delimiter. With an
// empty second line the first two passes cannot match, e.g. "a;b;c" alone picks ';' with count 2.
std::optional<QChar> detectDelimiter(QStringView line1, QStringView line2) {
    constexpr size_t n = std::size(Candidates);
    int odd1[n], odd2[n], all1[n], all2[n];
    for (size_t k = 0; k < n; ++k) {
        const QChar c(Candidates[k]);
        odd1[k] = oddRunCount(line1, c);
        odd2[k] = oddRunCount(line2, c);
        all1[k] = int(line1.count(c));
        all2[k] = int(line2.count(c));
    }
    if (auto d = sameInBoth(odd1, odd2)) return d;
    if (auto d = sameInBoth(all1, all2)) return d;
    int best = -1, bestCount = 0;
    for (size_t k = 0; k < n; ++k) {
        const int c = std::max(all1[k], all2[k]);
        if (c > bestCount) {
            best = int(k);
            bestCount = c;
        }
    }
    if (best < 0) return std::nullopt;
    return QChar(Candidates[best]);
}

// Without a delimiter the whole line becomes one field. An empty line gives one empty field, and a
// trailing delimiter gives a final empty field: "a;" gives "a" and "".
QStringList splitFields(QStringView line, std::optional<QChar> delimiter) {
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto isDelim = [&](qsizetype at) { return delimiter && line[at] == *delimiter; };
    for (;;) {
        QString field;
        bool quoted = false;
        if (i < n && line[i] == u'"') {
            // A quoted field runs to its closing quote, delimiters included; an
            // unterminated one runs to the end of the line.
            quoted = true;
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        // The unquoted part, or text after a closing quote, up to the delimiter.
        while (i < n && !isDelim(i)) {
            // A doubled quote outside a quoted part also stands for one quote.
            if (line[i] == u'"' && i + 1 < n && line[i + 1] == u'"') {
                field += u'"';
                i += 2;
                continue;
            }
            field += line[i++];
        }
        const bool last = i >= n;
        // The last field, when it did not open with a quote, loses a trailing quote, e.g. b"
        // becomes b.
        if (last && !quoted) {
            if (field.startsWith(u'"')) field.remove(0, 1);
            if (field.endsWith(u'"')) field.chop(1);
        }
        // Character 11 inside a field becomes CRLF.
        field.replace(QChar(11), QStringLiteral("\r\n"));
        // Fields past MaxFields are still parsed but not kept, which bounds the width of every
        // line.
        if (fields.size() < MaxFields) fields.append(std::move(field));
        if (last) break;
        ++i; // the delimiter
    }
    return fields;
}

QList<QStringList> parse(QStringView text, qsizetype* dropped) {
    const QStringList lines = splitLines(text, MaxLines, dropped);
    QList<QStringList> out;
    if (lines.isEmpty()) return out;
    // A single line is tested against an empty view as its second line.
    const auto delimiter =
        detectDelimiter(lines[0], lines.size() > 1 ? QStringView(lines[1]) : QStringView());
    out.reserve(lines.size());
    for (const QString& line : lines)
        out.append(splitFields(line, delimiter));
    return out;
}

} // namespace drevan::book::lostcsv

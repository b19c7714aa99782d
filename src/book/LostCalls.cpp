/*
 * Fills a grid of lost calls from the bytes of lost.csv, sorts its data rows, and puts calls
 * reported one by one on top of them. Row 0 holds the column headers, data starts at row 1, and
 * field k of a line goes to column k+1, so column 0 never receives file data. The public load and
 * sort methods wrap "Quietly" versions between aboutToReset and resetDone, so a view resets once
 * per operation. Button_LoadLostCallsClick runs a load and a newest-first date sort inside a
 * single such pair.
 */
#include "book/LostCalls.h"

#include "book/LostCsv.h"
#include "book/PhoneBook.h"
#include "calls/CallDate.h"
#include "calls/RecordLine.h"
#include "platform/Codec.h"
#include "platform/NativePath.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <algorithm>

namespace drevan::book {
namespace {
// lost.csv grows by one short line per missed call; this is far beyond any real file
// and keeps a stray huge one from being read into memory.
constexpr qint64 MaxLostFileBytes = qint64(64) * 1024 * 1024;

// The sort key of one cell, computed once per row rather than once per comparison.
struct SortKey {
    bool readable = false; // a date (date column), a time (time column) or an integer
    // Date column: the Julian day. Time column: the time from readCallTime. Other columns: the
    // integer, or 0 when the text is not one.
    qint64 value = 0;
    int time = -1; // date column: the row's time, which orders equal dates
    QString text;
};

// A time cell that readCallTime rejects falls through to the integer and text key. For the date
// column the text is left empty, because compareKeys never reads it there.
SortKey sortKey(const Grid& grid, int col, int row) {
    SortKey k;
    const QString text = grid.cell(col, row);
    if (col == LostCalls::DateColumn) {
        if (const QDate d = calls::readCallDate(text); d.isValid()) {
            k.readable = true;
            k.value = d.toJulianDay();
        }
        // This is read even when the date is unreadable, so rows with unreadable dates are still
        // ordered among themselves by time.
        k.time = calls::readCallTime(grid.cell(LostCalls::TimeColumn, row));
        return k;
    }
    if (col == LostCalls::TimeColumn) {
        const int t = calls::readCallTime(text);
        if (t >= 0) {
            k.readable = true;
            k.value = t;
            return k;
        }
    }
    const std::optional<qint64> n = calls::readInteger(text);
    k.readable = n.has_value();
    k.value = n.value_or(0);
    k.text = text;
    return k;
}

// Three-way comparison for ascending order.
int compareKeys(int col, const SortKey& a, const SortKey& b) {
    if (col == LostCalls::DateColumn) {
        // An unreadable date ranks below a readable one. Ascending order therefore puts such rows
        // first, and the default descending order puts them last.
        if (a.readable != b.readable) return a.readable ? 1 : -1; // an unreadable date is the oldest
        if (a.value != b.value) return a.value < b.value ? -1 : 1;
        // An unreadable time is -1, so on an equal date it ranks before any readable time.
        return a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
    }
    // Numeric order applies only when both cells are integers: "9" < "10". If one side is not an
    // integer, both are compared as case-insensitive text.
    if (a.readable && b.readable) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    return a.text.compare(b.text, Qt::CaseInsensitive);
}
} // namespace

// Seven columns and two rows: the header row plus one empty data row. Column 0 gets an empty
// header and the narrowest width.
LostCalls::LostCalls(QObject* parent) : QObject(parent), m_grid(ColumnCount, 2) {
    const char16_t* headers[ColumnCount] = {u"", u"Dátum", u"Idö", u"Telefonszám", u"Név", u"Cím", u"Vonal"};
    const int widths[ColumnCount] = {30, 103, 79, 104, 157, 141, 75};
    for (int c = 0; c < ColumnCount; ++c) {
        m_grid.setCell(c, 0, QString::fromUtf16(headers[c]));
        m_grid.setColWidth(c, widths[c]);
    }
}

QString LostCalls::lostFilePath(const QString& windowsFolder) {
    // A blank folder gives an empty path, which callers take as "no file to read".
    if (windowsFolder.trimmed().isEmpty()) return {};
    QString folder = windowsFolder;
    // Trailing separators are removed so that exactly one backslash comes before the file name,
    // e.g. "C:\Rec\" becomes "C:\Rec\lost.csv".
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return paths::toNative(folder + QStringLiteral("\\lost.csv"));
}

LostLoadResult LostCalls::Button_LoadLostCallsClick(const QString& windowsFolder) {
    Q_EMIT aboutToReset();
    LostLoadResult result;
    result.path = lostFilePath(windowsFolder);
    if (result.path.isEmpty())
        result.error = QStringLiteral("no lost-calls folder");
    else
        result = loadFileQuietly(result.path);
    // This runs after a failed load too, re-sorting the rows that were already there.
    sortQuietly(DateColumn, Qt::DescendingOrder);
    Q_EMIT resetDone();
    // The note is emitted after resetDone, so it reaches listeners once the view has refreshed.
    tellDropped(result);
    return result;
}

QString LostCalls::droppedLinesText(qsizetype dropped) {
    return QStringLiteral(
               "A lost.csv első %1 sora után következő %2 sor (a legújabb hívások) nem került a listába.")
        .arg(lostcsv::MaxLines)
        .arg(dropped);
}

void LostCalls::tellDropped(const LostLoadResult& result) {
    // Only a load that actually replaced the rows reports dropped lines.
    if (result.loaded && result.droppedLines > 0) Q_EMIT linesDropped(droppedLinesText(result.droppedLines));
}

LostLoadResult LostCalls::loadFile(const QString& nativePath) {
    Q_EMIT aboutToReset();
    LostLoadResult result = loadFileQuietly(nativePath);
    Q_EMIT resetDone();
    tellDropped(result);
    return result;
}

LostLoadResult LostCalls::loadBytes(QByteArrayView bytes) {
    Q_EMIT aboutToReset();
    LostLoadResult result = loadBytesQuietly(bytes);
    Q_EMIT resetDone();
    tellDropped(result);
    return result;
}

LostLoadResult LostCalls::loadFileQuietly(const QString& nativePath) {
    LostLoadResult result;
    result.path = nativePath;
    // Read-only opening takes no lock, so the recorder can go on appending while the
    // list reads.
    const Result<QByteArray> read = files::readRegularFile(nativePath, MaxLostFileBytes);
    if (!read) {
        // Only the size failure gets a fixed text; any other failure passes on the reader's own
        // message.
        result.error = read.failure().cause == Failure::Cause::TooLarge ? QStringLiteral("file too large")
                                                                        : read.error();
        return result;
    }
    const QByteArray& bytes = read.value();
    // The byte loader does not know the path, so it is set here afterwards.
    LostLoadResult applied = loadBytesQuietly(bytes);
    applied.path = nativePath;
    return applied;
}

LostLoadResult LostCalls::loadBytesQuietly(QByteArrayView bytes) {
    LostLoadResult result;
    const QString text = codec::decodeWithBom(bytes);
    // Input that decodes to nothing leaves the grid untouched.
    if (text.isEmpty()) {
        result.error = QStringLiteral("empty file");
        return result;
    }
    const QList<QStringList> lines = lostcsv::parse(text, &result.droppedLines);
    // The column count only grows. Each line needs one column more than its field count because
    // column 0 is skipped, e.g. 8 fields need 9 columns.
    int needed = m_grid.colCount();
    for (const QStringList& fields : lines)
        needed = std::max(needed, int(fields.size()) + 1);
    m_grid.setColCount(needed);
    m_grid.setRowCount(1 + int(lines.size()));
    for (int j = 0; j < lines.size(); ++j) {
        const QStringList& fields = lines[j];
        const int row = j + 1;
        // Each loaded row is made visible in case it was hidden before.
        m_grid.setRowHidden(row, false);
        // Cells that a short line does not reach are cleared, so no stale text of an
        // older row is left beside the new one.
        for (int col = 1; col < m_grid.colCount(); ++col)
            m_grid.setCell(col, row, col - 1 < fields.size() ? fields[col - 1] : QString());
    }
    result.loaded = true;
    return result;
}

void LostCalls::sortByColumn(int col, Qt::SortOrder order) {
    Q_EMIT aboutToReset();
    sortQuietly(col, order);
    Q_EMIT resetDone();
}

void LostCalls::sortQuietly(int col, Qt::SortOrder order) {
    // The requested column and order are stored before the early return, so sortColumn reports
    // them even when no row moved.
    m_sortColumn = col;
    m_sortOrder = order;
    const int first = 1, count = m_grid.rowCount() - 1;
    // Fewer than two data rows, column 0, or a column out of range leaves the rows as they are.
    if (count < 2 || col < 1 || col >= m_grid.colCount()) return;
    // Keys are indexed by row minus first and are computed once each, not on every comparison.
    std::vector<SortKey> keys(static_cast<size_t>(count));
    std::vector<int> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows[size_t(i)] = first + i;
        keys[size_t(i)] = sortKey(m_grid, col, first + i);
    }
    const bool descending = order == Qt::DescendingOrder;
    // Descending order flips the comparison instead of reversing the result. Together with the
    // stable sort, rows with equal keys keep their current order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = compareKeys(col, keys[size_t(a - first)], keys[size_t(b - first)]);
        return descending ? c > 0 : c < 0;
    });
    m_grid.permuteRows(first, rows);
}

void LostCalls::insertReported(const QString& date, const QString& time, const QString& number,
                               const QString& line, const PhoneBook* book) {
    // The new row becomes row 1 without regard to the stored sort column and order.
    Q_EMIT aboutToInsertTopRow();
    m_grid.insertTopRow();
    m_grid.setCell(DateColumn, 1, date);
    m_grid.setCell(TimeColumn, 1, time);
    m_grid.setCell(NumberColumn, 1, number);
    m_grid.setCell(LineColumn, 1, line);
    // Without a book, or for the unknown-number text, this code sets no name or address.
    if (book && number != calls::unknownNumberText()) {
        // A number missing from the book writes an empty name and an empty address.
        const NameAddress na = book->entryFor(number).value_or(NameAddress{});
        m_grid.setCell(NameColumn, 1, na.name);
        m_grid.setCell(AddressColumn, 1, na.address);
    }
    Q_EMIT topRowInserted();
}

} // namespace drevan::book

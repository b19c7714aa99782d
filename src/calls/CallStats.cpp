/*
 * Counts calls over a chosen set of store rows by first reading every distinct date, time, port
 * and direction text once into look-up tables, then walking the rows and indexing those tables by
 * cell id. Each row adds to the totals and to the per-day, per-line, per-hour and weekday-by-hour
 * tables. Day counts are kept by dense day index first and merged into the QDate map afterwards.
 * countLostPerDay and callStatsTables stand apart: one counts date texts, the other prints a
 * CallStats as tab-separated tables.
 */
#include "calls/CallStats.h"

#include "calls/CallDate.h"
#include "calls/RecordLine.h"

namespace drevan::calls {

namespace {

// One reading per distinct text of a column: the pools are small beside the rows.
template <typename Read> auto readPool(const StringPool& pool, Read read) {
    // The element type is whatever `read` returns, with one value per pool id.
    std::vector<decltype(read(QStringView()))> values;
    values.reserve(pool.size());
    for (quint32 id = 0; id < pool.size(); ++id)
        values.push_back(read(QStringView(pool.at(id))));
    return values;
}

enum Direction : quint8 { DirUnknown, DirIn, DirOut };

void add(CallCounts& c, quint8 direction) {
    ++c.total;
    // A row of unknown direction still counts in total, but in neither direction.
    c.incoming += direction == DirIn;
    c.outgoing += direction == DirOut;
}

} // namespace

CallStats computeCallStats(const CallStore& store, const std::vector<CallStore::RowId>& rows) {
    CallStats s;
    // Days as indexes into a small table of their own, so that the map is filled once.
    const std::vector<QDate> dayOfId =
        readPool(store.pool(ColDate), [](QStringView t) { return readCallDate(t); });
    // -1 for a date text that cannot be read; readable ones get a dense index into dayList.
    std::vector<int> dayIndex(dayOfId.size(), -1);
    std::vector<QDate> dayList;
    for (size_t i = 0; i < dayOfId.size(); ++i) {
        if (!dayOfId[i].isValid()) continue;
        dayIndex[i] = int(dayList.size());
        dayList.push_back(dayOfId[i]);
    }
    const std::vector<qint8> hourOf = readPool(store.pool(ColTime), [](QStringView t) -> qint8 {
        const int seconds = readCallTime(t);
        // Hour 0..23 from seconds since midnight; a negative result marks an unreadable time and
        // goes to the extra slot 24.
        return seconds < 0 ? qint8(CallStats::kUnknownHour) : qint8(seconds / 3600);
    });
    const std::vector<quint8> lineOf = readPool(store.pool(ColPort), [](QStringView t) -> quint8 {
        const auto n = readInteger(t);
        // A Port outside 1..8, or one that is not an integer, goes to slot 0.
        return n && *n >= 1 && *n <= 8 ? quint8(*n) : quint8(CallStats::kUnknownLine);
    });
    const std::vector<quint8> directionOf = readPool(store.pool(ColDirection), [](QStringView t) -> quint8 {
        if (t == incomingText()) return DirIn;
        if (t == outgoingText()) return DirOut;
        return DirUnknown;
    });
    std::vector<qint8> weekdayOf(dayList.size());
    for (size_t i = 0; i < dayList.size(); ++i)
        weekdayOf[i] = qint8(dayList[i].dayOfWeek() - 1);

    std::vector<CallCounts> perDay(dayList.size());
    for (const CallStore::RowId id : rows) {
        const CallStore::Row& row = store.row(id);
        const quint8 direction = directionOf[row.cells[ColDirection - 1]];
        const int day = dayIndex[row.cells[ColDate - 1]];
        const int hour = hourOf[row.cells[ColTime - 1]];
        add(s.all, direction);
        add(day < 0 ? s.unknownDay : perDay[size_t(day)], direction);
        add(s.lines[lineOf[row.cells[ColPort - 1]]], direction);
        add(s.hours[size_t(hour)], direction);
        // Only rows with both a readable date and a readable time reach the weekday grid.
        if (day >= 0 && hour != CallStats::kUnknownHour)
            ++s.weekHours[size_t(weekdayOf[size_t(day)])][size_t(hour)];
    }
    // Two texts may name one day ("2024. 3. 1." and "2024. 03. 01.").
    for (size_t i = 0; i < dayList.size(); ++i) {
        // Days with no listed calls are left out of the map.
        if (perDay[i].total == 0) continue;
        CallCounts& c = s.days[dayList[i]];
        c.total += perDay[i].total;
        c.incoming += perDay[i].incoming;
        c.outgoing += perDay[i].outgoing;
    }
    return s;
}

std::map<QDate, int> countLostPerDay(const QStringList& dates, int* unreadable) {
    std::map<QDate, int> days;
    int bad = 0;
    for (const QString& text : dates) {
        const QDate d = readCallDate(text);
        if (d.isValid())
            ++days[d];
        else
            ++bad;
    }
    // `unreadable` is optional; a null pointer skips the report.
    if (unreadable) *unreadable = bad;
    return days;
}

QString callStatsTables(const CallStats& s) {
    QString out;
    auto row = [&out](const QString& key, const CallCounts& c) {
        out += key % QLatin1Char('\t') % QString::number(c.total) % QLatin1Char('\t') %
               QString::number(c.incoming) % QLatin1Char('\t') % QString::number(c.outgoing) %
               QLatin1Char('\n');
    };
    const QString counts = QStringLiteral("\tÖsszes\tBejövö\tKimenö\n");
    out += QStringLiteral("Nap") + counts;
    // Reverse map order puts the newest day first.
    for (auto it = s.days.rbegin(); it != s.days.rend(); ++it)
        row(formatCallDate(it->first), it->second);
    if (s.unknownDay.total > 0) row(QStringLiteral("?"), s.unknownDay);
    out += QLatin1Char('\n') + QStringLiteral("Vonal") + counts;
    for (int line = 1; line <= 8; ++line)
        row(QString::number(line), s.lines[size_t(line)]);
    if (s.lines[CallStats::kUnknownLine].total > 0)
        row(QStringLiteral("?"), s.lines[CallStats::kUnknownLine]);
    out += QLatin1Char('\n') + QStringLiteral("Óra") + counts;
    for (int hour = 0; hour < 24; ++hour)
        row(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')), s.hours[size_t(hour)]);
    if (s.hours[CallStats::kUnknownHour].total > 0)
        row(QStringLiteral("?"), s.hours[CallStats::kUnknownHour]);
    return out;
}

} // namespace drevan::calls

/*
 * Builds one synthetic call list and its column set for both .xlsx benchmarks, so that the export
 * and the bare library write the same texts. `generate` fills a CallStore row by row from a seeded
 * generator, and `columns` gives the matching headers, pixel widths and hidden flags. Both are
 * inline, so each benchmark compiles its own copy with identical output.
 */
#pragma once
// The call list both .xlsx benchmarks write: bench_export through the export, and
// bench_xlsx_floor through libxlsxwriter alone, so that the two compare the same texts.
#include "calls/CallStore.h"
#include "export/ExportTable.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

#include <vector>

namespace benchcalls {

using namespace drevan::calls;

// A year of a busy recorder: numbers repeat, a tenth of the calls have no recording,
// names and addresses from a phone book with Hungarian letters.
inline CallStore generate(int rows) {
    // The fixed seed makes equal row counts give identical stores in both benchmarks.
    QRandomGenerator rng(20240310);
    const QStringList family{"Kovács", "Szabó",  "Tóth",   "Horváth", "Nagy",
                             "Kiss",   "Molnár", "Németh", "Farkas",  "Balogh"};
    const QStringList given{"Éva",    "Ödön",  "Árpád", "Zsófia", "Gergő",
                            "Ildikó", "Bence", "Réka",  "Ferenc", "Júlia"};
    const QStringList towns{"Győr", "Szeged", "Pécs", "Debrecen", "Kőszeg", "Érd", "Sopron", "Eger"};
    CallStore store;
    store.reserve(rows);
    const QDate today(2024, 3, 10);
    for (int i = 0; i < rows; ++i) {
        CallRow r;
        const QDate day = today.addDays(-int(rng.bounded(365)));
        const int secs = int(rng.bounded(86400));
        // The number is drawn from max(1000, rows / 10) values, so numbers repeat. Name, town and
        // house number derive from it alone, so a repeated number always carries the same name and
        // address. For example, number 25 is not a multiple of three, so it gets family[5],
        // given[2], towns[1] and house 26. Every third number has neither name nor address.
        const int number = int(rng.bounded(std::max(1000, rows / 10)));
        r[ColDate] = QStringLiteral("%1. %2. %3.")
                         .arg(day.year())
                         .arg(day.month(), 2, 10, QLatin1Char('0'))
                         .arg(day.day(), 2, 10, QLatin1Char('0'));
        r[ColTime] = QStringLiteral("%1:%2:%3")
                         .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                         .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(secs % 60, 2, 10, QLatin1Char('0'));
        r[ColNumber] = QStringLiteral("06%1").arg(number + 100000);
        if (number % 3 != 0) {
            r[ColName] = family[number % 10] + QLatin1Char(' ') + given[(number / 10) % 10];
            r[ColAddress] = QStringLiteral("%1, Fő utca %2.").arg(towns[number % 8]).arg(number % 97 + 1);
        }
        r[ColOperator] = QString::number(11 + int(rng.bounded(4)));
        r[ColDirection] = rng.bounded(2) ? QStringLiteral("Kimenö") : QStringLiteral("Bejövö");
        r[ColPort] = QString::number(1 + int(rng.bounded(8)));
        // The row index in the file name makes every row's file name distinct.
        r[ColFile] = QStringLiteral("\\\\REC1\\D\\Drevan\\Voicelogs\\%1_%2.WAV")
                         .arg(day.toString(QStringLiteral("yyyyMMdd")))
                         .arg(i);
        // About one row in ten is flagged as having no recording.
        r.noRecording = rng.bounded(10) == 0;
        store.append(r);
    }
    return store;
}

// Reads the ten-entry header and width arrays by column number for c < ColumnCount. Only ColFile
// is hidden.
inline std::vector<drevan::exporting::ExportColumn> columns() {
    const char* headers[] = {"",    "Dátum",  "Idő",   "Telefonszám", "Név",
                             "Cím", "Kezelö", "Irány", "Port",        "Fájlnév"};
    const int widths[] = {30, 90, 65, 100, 140, 218, 81, 90, 81, 71};
    std::vector<drevan::exporting::ExportColumn> out;
    for (int c = 0; c < ColumnCount; ++c) {
        drevan::exporting::ExportColumn col;
        col.header = QString::fromUtf8(headers[c]);
        col.widthPx = widths[c];
        col.hidden = c == ColFile;
        out.push_back(col);
    }
    return out;
}

} // namespace benchcalls

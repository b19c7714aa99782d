#pragma once
// A small table for the writers' tests: ten columns like the call list (an empty first
// one, the recording column last and hidden), any texts, any rows marked red.
#include "export/ExportTable.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace drevan::exporting {

class SampleTable : public ExportTable {
  public:
    SampleTable() {
        const char* headers[] = {"",    "Dátum",  "Idő",   "Telefonszám", "Név",
                                 "Cím", "Kezelö", "Irány", "Port",        "Fájlnév"};
        const int widths[] = {30, 90, 65, 100, 140, 218, 81, 90, 81, 71};
        for (int c = 0; c < 10; ++c) {
            ExportColumn col;
            col.header = QString::fromUtf8(headers[c]);
            col.widthPx = widths[c];
            col.hidden = c == 9;
            col.alignment = c == 8 ? Qt::AlignRight : c == 7 ? Qt::AlignHCenter : Qt::AlignLeft;
            columns.push_back(col);
        }
    }
    void addRow(const QStringList& cells, bool red = false) {
        QStringList row{QString()};
        row += cells;
        while (row.size() < 10)
            row << QString();
        rows.push_back(row);
        marked.push_back(red);
    }
    int columnCount() const override { return int(columns.size()); }
    ExportColumn column(int c) const override { return columns[size_t(c)]; }
    qsizetype rowCount() const override { return qsizetype(rows.size()); }
    QString cell(qsizetype row, int column) const override { return rows[size_t(row)].value(column); }
    bool rowMarked(qsizetype row) const override { return marked[size_t(row)]; }
    int rowHeightPx() const override { return 21; }
    qint64 cellKey(qsizetype row, int column) const override {
        return keys.empty() ? -1 : keys[size_t(row)][size_t(column)];
    }
    // Equal texts of a column share a key from now on, as the call list's pooled columns do
    // (the last column excepted), numbered in an order of their own.
    void shareKeys() {
        keys.assign(rows.size(), std::vector<qint64>(10, -1));
        for (int c = 1; c < 9; ++c) {
            QStringList distinct;
            for (const QStringList& r : rows)
                if (!distinct.contains(r.value(c))) distinct << r.value(c);
            std::sort(distinct.begin(), distinct.end(), std::greater<>());
            for (size_t r = 0; r < rows.size(); ++r)
                keys[r][size_t(c)] = distinct.indexOf(rows[r].value(c));
        }
    }

    std::vector<ExportColumn> columns;
    std::vector<QStringList> rows;
    std::vector<bool> marked;
    std::vector<std::vector<qint64>> keys; // by row and column; empty: no keys
};

// Many rows of generated calls; `count` rows, every tenth one red.
inline SampleTable generatedCalls(int count) {
    SampleTable t;
    for (int i = 0; i < count; ++i)
        t.addRow({QStringLiteral("2016. 05. %1.").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                  QStringLiteral("%1:%2").arg(i % 24).arg(i % 60, 2, 10, QLatin1Char('0')),
                  QStringLiteral("0630%1").arg(1000000 + i), QStringLiteral("Őrző Ügyfél %1").arg(i % 500),
                  QStringLiteral("Győr, Árpád út %1.").arg(i % 300), QString::number(i % 5),
                  i % 2 ? QStringLiteral("Kimenö") : QStringLiteral("Bejövö"), QString::number(1 + i % 8),
                  QStringLiteral("\\Voicelogs\\hívás_%1.wav").arg(i)},
                 i % 10 == 3);
    return t;
}

} // namespace drevan::exporting

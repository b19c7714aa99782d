#pragma once
// What an export writes: a table as the user sees it. The writers read it cell by cell,
// so a million-row list is never copied into a second structure.
#include <QString>
#include <Qt>

namespace drevan::exporting {

struct ExportColumn {
    QString header;
    int widthPx = 64;                        // as sized in the view
    Qt::Alignment alignment = Qt::AlignLeft; // horizontal part is used
    bool hidden = false;                     // hidden in the view (the recording column)
};

class ExportTable {
  public:
    virtual ~ExportTable() = default;
    virtual int columnCount() const = 0;
    virtual ExportColumn column(int c) const = 0;
    // Data rows, the header row not counted.
    virtual qsizetype rowCount() const = 0;
    virtual QString cell(qsizetype row, int column) const = 0;
    // A number that equal texts of one column share (an index into the column's distinct
    // texts), so that a writer converts each distinct text once; -1 when there is none.
    virtual qint64 cellKey(qsizetype row, int column) const { return -1; }
    // Rows shown in red (calls without a recording).
    virtual bool rowMarked(qsizetype row) const = 0;
    // Height of every row in the view, in pixels.
    virtual int rowHeightPx() const { return 20; }
};

// Horizontal alignment reduced to the three kinds every format knows.
enum class HAlign { Left, Center, Right };
inline HAlign horizontal(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return HAlign::Center;
    if (a & (Qt::AlignRight | Qt::AlignTrailing)) return HAlign::Right;
    return HAlign::Left;
}

} // namespace drevan::exporting

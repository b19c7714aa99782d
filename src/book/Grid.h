#pragma once
// A grid of texts shaped like the grids the user sees: row 0 is the fixed header row,
// column 0 the fixed first column, everything else is a normal cell. Rows are stored
// ragged (a cell past a row's stored texts reads as empty), so a wide file or one long
// line costs memory only for the cells it really holds.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

namespace drevan::book {

struct GridHit {
    bool found = false;
    int col = -1;
    int row = -1;
    bool operator==(const GridHit&) const = default;
};

class Grid {
  public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 22;

    Grid(int colCount = 2, int rowCount = 2);

    int rowCount() const { return int(m_rows.size()); }
    int colCount() const { return m_colCount; }
    // Empty for cells outside the grid.
    QString cell(int col, int row) const;
    const QString* cellPtr(int col, int row) const;
    // Ignored outside the grid.
    void setCell(int col, int row, const QString& text);

    // Both counts stay at least 1. Rows are added or dropped at the bottom, columns at
    // the right; added cells are empty.
    void setRowCount(int rows);
    void setColCount(int cols);
    // Every text emptied, sizes kept, nothing hidden.
    void clearCells();

    // A new empty row at row 1, right below the header; every data row moves down one.
    void insertTopRow();
    // How many rows insertTopRow() has added since the last reset of the row set; lets
    // indexes keep row identities that survive insertions at the top.
    qint64 topInsertions() const { return m_topInsertions; }
    void resetTopInsertions() { m_topInsertions = 0; }

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);

    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    bool isColHidden(int col) const;
    void setColHidden(int col, bool hidden);

    // Reorders rows first..last (inclusive) so that new position i holds old row order[i - first].
    void permuteRows(int first, const std::vector<int>& order);

    // Next row after `from` (forward) or before it (backward) whose cell in `col` contains
    // `text` without regard to letter case, going round the data rows once; -1 if none.
    int searchColumn(int col, const QString& text, int from, bool forward) const;

  private:
    struct Row {
        QStringList cells;
        int height = DefaultRowHeight;
        bool hidden = false;
    };
    std::deque<Row> m_rows;
    QList<int> m_colWidths;
    QList<bool> m_colHidden;
    int m_colCount = 0;
    qint64 m_topInsertions = 0;
};

// The documented look-up of a grid's shown normal cells: column by column (first normal
// column to the last shown one), top to bottom within a column, whole cell, letter case
// ignored, hidden rows and columns skipped; an empty text matches nothing. A plain scan:
// the phone book answers the same question through its index.
GridHit FindInGrid(const Grid& grid, const QString& text);

// The key under which two texts compare equal exactly when FindInGrid would match them.
// Texts that folding leaves as they are (telephone numbers, mostly) are shared, not copied.
inline QString matchKey(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) return text.toCaseFolded();
    return text;
}

} // namespace drevan::book

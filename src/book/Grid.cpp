/*
 * Keeps the grid as a deque of rows, each holding a ragged list of cell texts, its height and a
 * hidden flag, plus per-column widths and hidden flags. Reads past a row's stored texts give empty
 * text. Writes extend a row only for non-empty text. Row 0 is the header row and is never removed,
 * so the operations on data rows, such as searching and insertTopRow, work from row 1 on.
 */
#include "book/Grid.h"

#include <algorithm>

namespace drevan::book {

Grid::Grid(int colCount, int rowCount) {
    setColCount(colCount);
    setRowCount(rowCount);
}

const QString* Grid::cellPtr(int col, int row) const {
    // The column is checked against m_colCount, not against the row's stored length. A cell inside
    // the grid but past the stored texts gives nullptr, which cell() turns into an empty string.
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_colCount) return nullptr;
    const QStringList& cells = m_rows[size_t(row)].cells;
    return col < cells.size() ? &cells[col] : nullptr;
}

QString Grid::cell(int col, int row) const {
    const QString* p = cellPtr(col, row);
    return p ? *p : QString();
}

void Grid::setCell(int col, int row, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_colCount) return;
    QStringList& cells = m_rows[size_t(row)].cells;
    if (col >= cells.size()) {
        // Writing empty text past the stored cells would only lengthen the row without changing
        // what it reads as, so the write is skipped.
        if (text.isEmpty()) return;
        cells.resize(col + 1);
    }
    cells[col] = text;
}

void Grid::setRowCount(int rows) {
    // Never fewer than one row, so the header row always exists and insertTopRow can use front().
    rows = std::max(rows, 1);
    while (rowCount() > rows)
        m_rows.pop_back();
    if (rowCount() < rows) m_rows.resize(size_t(rows));
}

void Grid::setColCount(int cols) {
    cols = std::max(cols, 1);
    if (cols < m_colCount) {
        // Only rows longer than the new count are trimmed; shorter ragged rows are left as they
        // are.
        for (Row& r : m_rows)
            if (r.cells.size() > cols) r.cells.resize(cols);
    }
    // Added columns get the default width and are shown; existing widths stay.
    m_colWidths.resize(cols, DefaultColWidth);
    m_colHidden.resize(cols, false);
    m_colCount = cols;
}

void Grid::clearCells() {
    for (Row& r : m_rows) {
        r.cells.clear();
        r.hidden = false;
    }
    // Hidden flags are reset, while column widths and row heights are kept.
    m_colHidden.fill(false);
}

void Grid::insertTopRow() {
    // A deque makes the insertion at row 1 constant-time: the header is popped and
    // pushed back in front of the new row.
    Row header = std::move(m_rows.front());
    // The header's slot becomes the new empty row and the header is pushed back in front: rows [H,
    // a, b] become [H, empty, a, b].
    m_rows.front() = Row();
    m_rows.push_front(std::move(header));
    ++m_topInsertions;
}

int Grid::colWidth(int col) const {
    return col >= 0 && col < m_colCount ? m_colWidths[col] : DefaultColWidth;
}

void Grid::setColWidth(int col, int width) {
    if (col >= 0 && col < m_colCount) m_colWidths[col] = width;
}

int Grid::rowHeight(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].height : DefaultRowHeight;
}

void Grid::setRowHeight(int row, int height) {
    if (row >= 0 && row < rowCount()) m_rows[size_t(row)].height = height;
}

bool Grid::isRowHidden(int row) const {
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].hidden;
}

void Grid::setRowHidden(int row, bool hidden) {
    if (row < 0 || row >= rowCount()) return;
    Row& r = m_rows[size_t(row)];
    if (r.hidden == hidden) return;
    r.hidden = hidden;
}

bool Grid::isColHidden(int col) const {
    return col >= 0 && col < m_colCount && m_colHidden[col];
}

void Grid::setColHidden(int col, bool hidden) {
    if (col >= 0 && col < m_colCount) m_colHidden[col] = hidden;
}

void Grid::permuteRows(int first, const std::vector<int>& order) {
    // Rows are moved into a buffer first because a later entry of order may name a row that an
    // earlier step has already overwritten; entries of order are absolute row indexes.
    std::vector<Row> moved;
    moved.reserve(order.size());
    for (int old : order)
        moved.push_back(std::move(m_rows[size_t(old)]));
    for (size_t i = 0; i < moved.size(); ++i)
        m_rows[size_t(first) + i] = std::move(moved[i]);
}

int Grid::searchColumn(int col, const QString& text, int from, bool forward) const {
    const int data = rowCount() - 1;
    if (text.isEmpty() || data <= 0 || col < 0 || col >= m_colCount) return -1;
    // The loop steps before it tests, so with data rows 1 to 4 and from 2, a forward search visits
    // 3, 4, 1, 2, and from itself comes last.
    int row = std::clamp(from, 0, rowCount());
    for (int n = 0; n < data; ++n) {
        // Wraps from the last row to row 1 going forward, and from row 1 to the last row going
        // backward, so the header row is never visited.
        row = forward ? (row >= rowCount() - 1 ? 1 : row + 1) : (row <= 1 ? rowCount() - 1 : row - 1);
        if (isRowHidden(row)) continue;
        const QString* p = cellPtr(col, row);
        if (p && p->contains(text, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

GridHit FindInGrid(const Grid& grid, const QString& text) {
    if (text.isEmpty()) return {};
    for (int col = 1; col < grid.colCount(); ++col) {
        if (grid.isColHidden(col)) continue;
        for (int row = 1; row < grid.rowCount(); ++row) {
            if (grid.isRowHidden(row)) continue;
            const QString* p = grid.cellPtr(col, row);
            // The size test rejects most cells before the case-insensitive comparison runs.
            if (p && p->size() == text.size() && p->compare(text, Qt::CaseInsensitive) == 0)
                return {true, col, row};
        }
    }
    return {};
}

} // namespace drevan::book

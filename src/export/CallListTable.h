#pragma once
// The call list as an export reads it: the rows the list shows (after its filters, in
// the order shown), every column including the empty fixed first one and the hidden
// recording column, and rows without a recording marked.
#include "calls/CallStore.h"
#include "export/ExportTable.h"

#include <vector>

namespace drevan::exporting {

class CallListTable : public ExportTable {
  public:
    // `columns` describes the list's columns 0..9 (headers, widths as the view has them).
    CallListTable(const calls::CallStore& store, const std::vector<calls::CallStore::RowId>& visible,
                  std::vector<ExportColumn> columns, int rowHeightPx)
        : m_store(store), m_visible(visible), m_columns(std::move(columns)), m_rowHeight(rowHeightPx) {}

    int columnCount() const override { return int(m_columns.size()); }
    ExportColumn column(int c) const override { return m_columns[size_t(c)]; }
    qsizetype rowCount() const override { return qsizetype(m_visible.size()); }
    QString cell(qsizetype row, int column) const override {
        return m_store.text(m_visible[size_t(row)], column);
    }
    qint64 cellKey(qsizetype row, int column) const override {
        // The pooled columns; the recording paths are mostly unique.
        if (column <= calls::ColIndicator || column >= calls::ColFile) return -1;
        return m_store.cellId(m_visible[size_t(row)], column);
    }
    bool rowMarked(qsizetype row) const override { return m_store.noRecording(m_visible[size_t(row)]); }
    int rowHeightPx() const override { return m_rowHeight; }

  private:
    const calls::CallStore& m_store;
    const std::vector<calls::CallStore::RowId>& m_visible;
    std::vector<ExportColumn> m_columns;
    int m_rowHeight;
};

} // namespace drevan::exporting

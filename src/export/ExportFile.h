#pragma once
// Saving an export to its file: the proposed name, the check of the row limit, and the
// write itself, which goes to a temporary file beside the target and replaces the target
// only when complete. A failed export leaves the previous file as it was and no partial
// file behind.
#include "export/ExportTable.h"
#include "platform/Result.h"

#include <QDate>
#include <QString>

class QIODevice;

namespace drevan::exporting {

enum class Format { Xls, Doc, Xlsx };

QString extension(Format format); // "xls", "doc", "xlsx"
// "Drevan híváslista yy_MM_dd.xls" (or .doc, .xlsx) for the given day.
QString proposedFileName(Format format, const QDate& day);
// The most data rows the format holds.
qsizetype maxDataRows(Format format);

// The overwrite question, with the full file name in place of %s; \r breaks the line.
inline constexpr const char* kOverwriteQuestion = "A %s már létezik!\rMégis felülírja?";
QString overwriteQuestion(const QString& fileName);

// Writes the table in the format to the device; a failure says what went wrong.
Status writeTable(Format format, const ExportTable& table, QIODevice& out);

// Writes the table to `nativePath` through a temporary file in the same folder. A
// failure says why the file could not be made; the target is then untouched.
Status saveTable(Format format, const ExportTable& table, const QString& nativePath);

// The first `count` data rows of another table.
class FirstRows : public ExportTable {
  public:
    FirstRows(const ExportTable& table, qsizetype count)
        : m_table(table), m_count(std::min(count, table.rowCount())) {}
    int columnCount() const override { return m_table.columnCount(); }
    ExportColumn column(int c) const override { return m_table.column(c); }
    qsizetype rowCount() const override { return m_count; }
    QString cell(qsizetype row, int column) const override { return m_table.cell(row, column); }
    qint64 cellKey(qsizetype row, int column) const override { return m_table.cellKey(row, column); }
    bool rowMarked(qsizetype row) const override { return m_table.rowMarked(row); }
    int rowHeightPx() const override { return m_table.rowHeightPx(); }

  private:
    const ExportTable& m_table;
    qsizetype m_count;
};

} // namespace drevan::exporting

#pragma once
// Office Open XML workbooks (.xlsx) for lists longer than an .xls sheet holds, through
// libxlsxwriter in its constant-memory mode: rows go to disk as they are written. The
// same sheet as the .xls: name, columns, widths, hidden last column, red rows.
#include "export/ExportTable.h"
#include "platform/Result.h"

#include <QString>

class QIODevice;

namespace drevan::exporting {

// 1 048 576 rows, the header included.
inline constexpr qsizetype kXlsxMaxDataRows = 1048575;

struct XlsxOptions {
    QString sheetName = QStringLiteral("Drevan Híváslista");
    int firstColumn = 1;
};

// A failure says what went wrong. The workbook is made in a
// temporary file (the library writes only to files) and then copied to `out`.
Status writeXlsx(const ExportTable& table, QIODevice& out, const XlsxOptions& options = {});

} // namespace drevan::exporting

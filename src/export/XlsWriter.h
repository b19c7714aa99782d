#pragma once
// Excel 97-2003 workbooks (.xls): BIFF8 records of our own in the compound-file
// container that libgsf writes. One sheet, every cell a string.
#include "export/ExportTable.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace drevan::exporting {

// The format's last row is 65 535 (0-based), and the header takes the first.
inline constexpr qsizetype kXlsMaxDataRows = 65535;
// The longest text a cell holds.
inline constexpr int kMaxCellChars = 32767;

struct XlsOptions {
    QString sheetName = QStringLiteral("Drevan Híváslista");
    int firstColumn = 1; // the list's fixed first column holds nothing and is left out
};

// The workbook stream alone (the BIFF8 records), as it goes into the container.
// Fails when the table has more rows than the format holds: a list is never cut short
// here.
Result<QByteArray> xlsWorkbookStream(const ExportTable& table, const XlsOptions& options);

// The whole .xls file; a failure says what went wrong.
Status writeXls(const ExportTable& table, QIODevice& out, const XlsOptions& options = {});

// A cell's text as a workbook cell holds it: at most kMaxCellChars, never ending in half
// a surrogate pair.
QString cappedCellText(const QString& text);

} // namespace drevan::exporting

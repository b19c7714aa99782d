#include "export/XlsxWriter.h"

#include "export/FastDeflate.h"
#include "export/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace drevan::exporting {
namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

QString libraryError(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

double columnChars(int px) {
    return std::max(0, px - 5) / 7.0;
}

} // namespace

Status writeXlsx(const ExportTable& table, QIODevice& out, const XlsxOptions& options) {
    const qsizetype rows = table.rowCount();
    if (rows > kXlsxMaxDataRows)
        return Failure{QStringLiteral("The list has %1 rows; an .xlsx sheet holds at most %2.")
                           .arg(rows)
                           .arg(kXlsxMaxDataRows)};
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/drevan-xlsx-XXXXXX"));
    if (!tmp.isValid())
        return Failure{QStringLiteral("No temporary folder for the workbook: %1").arg(tmp.errorString())};
    // Outlives the workbook: its parts are packed when it is closed.
    const FastDeflateScope fastDeflate;
    const QByteArray path = QFile::encodeName(tmp.filePath(QStringLiteral("book.xlsx")));
    QByteArray tmpdir = QFile::encodeName(tmp.path());

    std::vector<char> rowBuffer(size_t(1) << 20); // outlives the workbook, whose stream uses it
    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE;
    wbOptions.tmpdir = tmpdir.data();
    wbOptions.use_zip64 = rows > 500000 ? LXW_TRUE : LXW_FALSE; // a big sheet can pass 4 GiB unpacked
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new_opt(path.constData(), &wbOptions));
    if (!book) return Failure{QStringLiteral("The workbook could not be started.")};
    lxw_worksheet* sheet =
        workbook_add_worksheet(book.get(), options.sheetName.left(31).toUtf8().constData());
    if (!sheet) return Failure{QStringLiteral("The sheet could not be added.")};
    // In constant-memory mode the rows go to a temporary file through stdio's 4 KiB buffer:
    // a system call every 4 KiB, 150 000 of them for a million rows. A bigger buffer, set
    // before the first row is written, as the stream allows.
    if (sheet->optimize_tmpfile) setvbuf(sheet->optimize_tmpfile, rowBuffer.data(), _IOFBF, rowBuffer.size());
    worksheet_activate(sheet);
    worksheet_gridlines(sheet, LXW_SHOW_SCREEN_GRIDLINES);

    const int first = std::clamp(options.firstColumn, 0, table.columnCount());
    const int cols = table.columnCount() - first;
    lxw_format* formats[2][3];
    for (int red = 0; red < 2; ++red)
        for (int a = 0; a < 3; ++a) {
            lxw_format* f = workbook_add_format(book.get());
            format_set_font_name(f, "Arial");
            format_set_font_size(f, 10);
            if (red) format_set_font_color(f, LXW_COLOR_RED);
            format_set_align(f, a == 0 ? LXW_ALIGN_LEFT : a == 1 ? LXW_ALIGN_CENTER : LXW_ALIGN_RIGHT);
            formats[red][a] = f;
        }
    std::vector<int> alignOf(static_cast<size_t>(cols));
    std::vector<QString> headers(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        const ExportColumn col = table.column(first + c);
        alignOf[size_t(c)] = int(horizontal(col.alignment));
        headers[size_t(c)] = col.header;
        lxw_row_col_options hidden{};
        hidden.hidden = col.hidden ? 1 : 0;
        const lxw_error e = worksheet_set_column_opt(sheet, lxw_col_t(c), lxw_col_t(c),
                                                     columnChars(col.widthPx), nullptr, &hidden);
        if (e != LXW_NO_ERROR) return Failure{libraryError(e)};
    }
    worksheet_set_default_row(sheet, std::max(1, table.rowHeightPx()) * 0.75, LXW_FALSE);

    // Each distinct text of a column is converted once, into one buffer per column (offsets,
    // not pointers: the buffer grows); other texts go through one reused buffer.
    struct Utf8Column {
        QByteArray text;                 // the column's distinct texts, each ended by a NUL
        std::vector<qsizetype> offsetOf; // by the table's cell key; -1: not converted yet
    };
    std::vector<Utf8Column> known(static_cast<size_t>(cols));
    QByteArray scratch;
    auto encode = [&](QByteArray& into, const QString& text) {
        const qsizetype at = into.size();
        into.append(cappedCellText(text).toUtf8()).append('\0');
        return at;
    };
    auto utf8Of = [&](qsizetype r, int c) -> const char* {
        const qint64 key = r == 0 ? -1 : table.cellKey(r - 1, first + c);
        if (key < 0) {
            scratch.truncate(0);
            encode(scratch, r == 0 ? headers[size_t(c)] : table.cell(r - 1, first + c));
            return scratch.constData();
        }
        Utf8Column& column = known[size_t(c)];
        if (size_t(key) >= column.offsetOf.size()) column.offsetOf.resize(size_t(key) + 1, -1);
        qsizetype& offset = column.offsetOf[size_t(key)];
        if (offset < 0) offset = encode(column.text, table.cell(r - 1, first + c));
        return column.text.constData() + offset;
    };
    for (qsizetype r = 0; r <= rows; ++r) {
        lxw_format* const* rowFormats = formats[r > 0 && table.rowMarked(r - 1) ? 1 : 0];
        for (int c = 0; c < cols; ++c) {
            const char* utf8 = utf8Of(r, c);
            if (!*utf8) continue; // an empty cell, as the list shows it
            const lxw_error e = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8,
                                                       rowFormats[alignOf[size_t(c)]]);
            if (e != LXW_NO_ERROR) return Failure{libraryError(e)};
        }
    }
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR) return Failure{libraryError(closed)};

    QFile made(QFile::decodeName(path));
    if (!made.open(QIODevice::ReadOnly)) return Failure{made.errorString()};
    QByteArray chunk;
    while (!(chunk = made.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) return Failure{out.errorString()};
    if (made.error() != QFileDevice::NoError) return Failure{made.errorString()};
    return {};
}

} // namespace drevan::exporting

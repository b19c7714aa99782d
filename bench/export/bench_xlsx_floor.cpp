// What libxlsxwriter itself needs for the call list bench_export writes: the same rows
// (BenchCalls.h), converted to UTF-8 before the clock starts, written to a workbook set up
// as the export sets it up (constant-memory mode, the sheet, columns, six formats, red
// rows). Only library calls are timed, so the time is the floor of the .xlsx export. With
// `level1` the workbook is packed at the export's deflate level (FastDeflate.h), without
// it at the library's own; with `rowbuffer` the rows go to the library's temporary file
// through the export's 1 MiB stdio buffer instead of the default 4 KiB one.
//
//   bench_xlsx_floor [ROWS] [level1] [rowbuffer]      (default 1000000 rows)
#include "BenchCalls.h"

#include "export/FastDeflate.h"

#include <QByteArray>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6 + double(u.ru_stime.tv_sec) +
           double(u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    bool fast = false;
    bool rowBuffer = false;
    for (int i = 2; i < argc; ++i) {
        fast = fast || std::strcmp(argv[i], "level1") == 0;
        rowBuffer = rowBuffer || std::strcmp(argv[i], "rowbuffer") == 0;
    }
    using namespace drevan::calls;
    const CallStore store = benchcalls::generate(int(rows));
    const std::vector<CallStore::RowId> ids = store.idsInOrder();
    const std::vector<drevan::exporting::ExportColumn> columns = benchcalls::columns();
    constexpr int kFirst = 1; // the list's empty first column is not exported
    constexpr int kCols = ColumnCount - kFirst;

    // Every cell's UTF-8 text, each distinct text of a pooled column once.
    std::vector<std::vector<QByteArray>> pools(ColumnCount);
    std::vector<QByteArray> unique;
    unique.reserve(size_t(rows));
    std::vector<const char*> cells(static_cast<size_t>(rows) * kCols);
    std::vector<char> red(static_cast<size_t>(rows));
    for (long r = 0; r < rows; ++r) {
        const CallStore::RowId id = ids[size_t(r)];
        red[size_t(r)] = store.noRecording(id);
        for (int c = kFirst; c < ColumnCount; ++c) {
            const qint64 key = c < ColFile ? qint64(store.cellId(id, c)) : -1;
            const QByteArray* text;
            if (key < 0) {
                unique.push_back(store.text(id, c).toUtf8());
                text = &unique.back();
            } else {
                std::vector<QByteArray>& pool = pools[size_t(c)];
                if (size_t(key) >= pool.size()) pool.resize(size_t(key) + 1);
                if (pool[size_t(key)].isNull()) pool[size_t(key)] = store.text(id, c).toUtf8();
                text = &pool[size_t(key)];
            }
            cells[size_t(r) * kCols + size_t(c - kFirst)] = text->constData();
        }
    }

    char path[] = "/tmp/xlsx-floor-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    const double wall0 = seconds();
    const double cpu0 = cpuSeconds();
    std::optional<drevan::exporting::FastDeflateScope> level1;
    if (fast) level1.emplace();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = rows > 500000 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Drevan Híváslista");
    static char buffer[1 << 20];
    if (rowBuffer) setvbuf(sheet->optimize_tmpfile, buffer, _IOFBF, sizeof buffer);
    worksheet_activate(sheet);
    worksheet_gridlines(sheet, LXW_SHOW_SCREEN_GRIDLINES);
    lxw_format* formats[2];
    for (int r = 0; r < 2; ++r) {
        formats[r] = workbook_add_format(book);
        format_set_font_name(formats[r], "Arial");
        format_set_font_size(formats[r], 10);
        if (r) format_set_font_color(formats[r], LXW_COLOR_RED);
        format_set_align(formats[r], LXW_ALIGN_LEFT);
    }
    for (int c = 0; c < kCols; ++c) {
        lxw_row_col_options hidden{};
        hidden.hidden = columns[size_t(c + kFirst)].hidden;
        worksheet_set_column_opt(sheet, lxw_col_t(c), lxw_col_t(c),
                                 (columns[size_t(c + kFirst)].widthPx - 5) / 7.0, nullptr, &hidden);
    }
    worksheet_set_default_row(sheet, 21 * 0.75, LXW_FALSE);
    for (int c = 0; c < kCols; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               columns[size_t(c + kFirst)].header.toUtf8().constData(), formats[0]);
    for (long r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const char* text = cells[size_t(r) * kCols + size_t(c)];
            if (!*text) continue;
            if (worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text,
                                       formats[int(red[size_t(r)])]) != LXW_NO_ERROR)
                return 1;
        }
    if (workbook_close(book) != LXW_NO_ERROR) return 1;
    level1.reset();
    const double wall = seconds() - wall0;
    const double cpu = cpuSeconds() - cpu0;
    FILE* made = std::fopen(path, "rb");
    long size = -1;
    if (made && std::fseek(made, 0, SEEK_END) == 0) size = std::ftell(made);
    if (made) std::fclose(made);
    std::printf(
        "libxlsxwriter alone, %ld rows of bench_export's list, deflate at %s, %s row buffer: %.2f s wall, "
        "%.2f s CPU, file %.1f MiB\n",
        rows, fast ? "level 1" : "the library's level", rowBuffer ? "1 MiB" : "4 KiB", wall, cpu,
        size / 1048576.0);
    std::remove(path);
    return 0;
}

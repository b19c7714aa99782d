// What libxlsxwriter itself needs for a call list's worth of cells: a workbook in its
// constant-memory mode, one sheet, ROWS rows of nine texts of a call list's lengths
// (Hungarian letters included; the time and the recording's name differ from row to row,
// as they do in a list, so that deflate sees as much sameness as it would there), one
// format. Nothing of this program runs, so the time is the library's floor for the .xlsx
// export.
//
//   bench_xlsx_floor [ROWS]      (default 1000000)
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    char time[16];
    char file[96];
    const char* cells[9] = {
        "2026. 12. 13.", time, "06305654227", "Bükki Erdész Kft.", "Győr, Szent István út 115.", "11",
        "Kimenö",        "5",  file};
    char path[] = "/tmp/xlsx-floor-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const double wall0 = seconds();
    const double cpu0 = cpuSeconds();
    lxw_workbook* book = workbook_new_opt(path, &options);
    if (!book) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Drevan Híváslista");
    lxw_format* format = workbook_add_format(book);
    format_set_font_name(format, "Arial");
    for (long r = 0; r < rows; ++r) {
        const long s = (r * 7919) % 86400;
        std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
        std::snprintf(file, sizeof file,
                      "\\\\REC1\\D\\Drevan\\Voicelogs\\S%ld_20261213_%02ld%02ld%02ld_%ld.wav", r % 8 + 1,
                      s / 3600, s / 60 % 60, s % 60, r + 1);
        for (int c = 0; c < 9; ++c)
            if (worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[c], format) != LXW_NO_ERROR)
                return 1;
    }
    if (workbook_close(book) != LXW_NO_ERROR) return 1;
    std::printf("libxlsxwriter alone, %ld rows x 9 texts: %.2f s wall, %.2f s CPU\n", rows, seconds() - wall0,
                cpuSeconds() - cpu0);
    std::remove(path);
    return 0;
}

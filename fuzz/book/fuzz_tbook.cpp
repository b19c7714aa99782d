// Tbook.bin reader: any bytes. Whatever is read must obey the grid's limits and survive
// a write and a second read unchanged.
#include "book/GridStream.h"

#include <cstdlib>

using namespace drevan::book;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Grid grid(4, 2);
    readGridStream(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), grid);
    if (grid.rowCount() < 1 || grid.rowCount() > 65536 || grid.colCount() < 1 || grid.colCount() > 64)
        std::abort();
    // A few bytes can declare a grid of four million cells; writing that back on every run
    // would only slow the search down.
    if (qint64(grid.rowCount()) * grid.colCount() > 100000) return 0;
    const QByteArray written = writeGridStream(grid);
    Grid again(4, 2);
    const StreamReadResult r = readGridStream(written, again);
    if (!r.complete || writeGridStream(again) != written) std::abort();
    return 0;
}

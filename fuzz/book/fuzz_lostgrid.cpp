// lost.csv into the grid and sorted by every column: any bytes. The grid holds one row
// per line under the header, and every sort only reorders the rows.
#include "book/LostCalls.h"

#include <algorithm>
#include <cstdlib>

using namespace drevan::book;

namespace {
QStringList rows(const Grid& g) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) {
        QString row;
        for (int c = 0; c < g.colCount(); ++c)
            row += g.cell(c, r) + QChar(0xFFFF);
        out << row;
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LostCalls lost;
    const LostLoadResult r =
        lost.loadBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.loaded) return 0;
    const QStringList before = rows(lost.grid());
    for (int col = 1; col < std::min(lost.grid().colCount(), LostCalls::ColumnCount + 1); ++col) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            lost.sortByColumn(col, order);
            if (rows(lost.grid()) != before) std::abort();
        }
    }
    return 0;
}

// lost.csv parser: any bytes, decoded as the loader decodes them (byte-order mark, else
// the 8-bit code page). Lines and fields stay within their limits.
#include "book/LostCsv.h"
#include "platform/Codec.h"

#include <cstdlib>

using namespace drevan::book;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        drevan::codec::decodeWithBom(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QList<QStringList> lines = lostcsv::parse(text);
    if (lines.size() > lostcsv::MaxLines) std::abort();
    for (const QStringList& fields : lines)
        if (fields.isEmpty() || fields.size() > lostcsv::MaxFields) std::abort();
    return 0;
}

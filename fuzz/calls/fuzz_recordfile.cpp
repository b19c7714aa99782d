// A record file's bytes as the local search decodes them: never a crash, no empty
// reply line (one would pair every later start line with the wrong end line), and
// every line ends in the file's date; and the search's way of reading a file (split on its
// bytes when the code page has a character per byte, into shared blocks) gives the lines
// that decoding the whole file and splitting its text gives.
#include "calls/LocalSearch.h"
#include "calls/TextArena.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString suffix = QStringLiteral(",2024. 01. 01.");
    QStringList out{QStringLiteral("datfiles"), QString()};
    const qsizetype added = drevan::calls::appendRecordFileLines(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), suffix, out);
    if (added != out.size() - 2) std::abort();
    drevan::calls::TextArena arena(64);
    QStringList shared{QStringLiteral("datfiles"), QString()};
    const qsizetype sharedAdded = drevan::calls::appendRecordFileLines(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), suffix, shared, arena);
    if (sharedAdded != added || shared != out) std::abort();
    for (qsizetype i = 2; i < out.size(); ++i) {
        const QString& line = out[i];
        if (line.size() <= suffix.size() || !line.endsWith(suffix)) std::abort();
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) std::abort();
    }
    return 0;
}

// Any reply: the processor must never crash, must be ready for the next reply after an
// error, and must do exactly what the repeated full scans of the reply do.
#include "RecordingSink.h"
#include "RepeatedScanDispatch.h"
#include "link/ReplyProcessor.h"
#include "platform/Errors.h"

#include <cstdlib>

using namespace drevan;
using namespace drevan::link;
using drevan::link::test::RecordingSink;

namespace {
QStringList runIndexed(RecordingSink& sink, const QStringList& reply) {
    ReplyProcessor processor(sink);
    try {
        processor.process(reply);
    } catch (const AppError& e) {
        sink.log << e.message();
    }
    if (processor.isProcessing()) std::abort();
    return sink.log;
}

QStringList runScanning(RecordingSink& sink, const QStringList& reply) {
    ReplyProcessor processor(sink);
    try {
        link::test::dispatchByRepeatedScans(processor, reply);
    } catch (const AppError& e) {
        sink.log << e.message();
    }
    return sink.log;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const quint32 mask = data[0] & 1 ? 0xFFFFFFFFu : (quint32(data[0]) << 4) | quint32(data[0]);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QStringList reply = text.split(QLatin1Char('\n'));

    RecordingSink a;
    a.mask = mask;
    a.remote.PathMaster = QStringLiteral("C:\\M");
    a.remote.deriveRecordPaths();
    RecordingSink b = a;
    if (runIndexed(a, reply) != runScanning(b, reply)) std::abort();
    return 0;
}

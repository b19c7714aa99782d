// Any byte stream, cut anywhere: the framer must never crash, and the replies must not
// depend on how the stream was cut.
#include "link/LineFramer.h"

#include <cstdlib>

using drevan::link::LineFramer;

namespace {
QList<QStringList> drain(LineFramer& framer) {
    QList<QStringList> out;
    while (framer.hasReply())
        out << framer.takeReply();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the segment sizes; the rest is the stream.
    const unsigned seed = data[0];
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    LineFramer whole;
    whole.feed(stream);

    LineFramer cut;
    qsizetype pos = 0;
    unsigned step = seed;
    while (pos < stream.size()) {
        const qsizetype n = std::min<qsizetype>(1 + qsizetype(step % 17), stream.size() - pos);
        cut.feed(stream.sliced(pos, n));
        pos += n;
        step = step * 1103515245u + 12345u;
    }
    if (drain(whole) != drain(cut) || whole.receivedBytes() != cut.receivedBytes() ||
        whole.inFrame() != cut.inFrame())
        std::abort();
    cut.reset();
    cut.feed("data:\r\nx\r\n:end\r\n");
    if (drain(cut) != QList<QStringList>{QStringList{QStringLiteral("x")}}) std::abort();
    return 0;
}

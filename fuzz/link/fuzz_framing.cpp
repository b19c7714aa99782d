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

    // Half the inputs run under small frame limits, so that dropping a frame is cut
    // every way too.
    const qint64 maxBytes = seed & 0x80 ? 16 + qint64(seed & 0x0F) * 8 : 0;
    const qint64 maxLines = seed & 0x80 ? 1 + qint64((seed >> 4) & 0x07) : 0;
    LineFramer whole;
    whole.setLimits(maxBytes, maxLines);
    whole.feed(stream);

    LineFramer cut;
    cut.setLimits(maxBytes, maxLines);
    qsizetype pos = 0;
    unsigned step = seed;
    while (pos < stream.size()) {
        const qsizetype n = std::min<qsizetype>(1 + qsizetype(step % 17), stream.size() - pos);
        cut.feed(stream.sliced(pos, n));
        pos += n;
        step = step * 1103515245u + 12345u;
    }
    if (drain(whole) != drain(cut) || whole.receivedBytes() != cut.receivedBytes() ||
        whole.inFrame() != cut.inFrame() || whole.takeDroppedFrames() != cut.takeDroppedFrames())
        std::abort();
    // Nothing of a frame is kept past its limits.
    if (maxBytes > 0 && cut.heldBytes() > 4 * (LineFramer::MaxLineBytes + 2 + maxBytes + 8 * maxLines))
        std::abort();
    cut.reset();
    if (cut.heldBytes() != 0) std::abort();
    cut.feed("data:\r\nx\r\n:end\r\n");
    if (drain(cut) != QList<QStringList>{QStringList{QStringLiteral("x")}}) std::abort();
    return 0;
}

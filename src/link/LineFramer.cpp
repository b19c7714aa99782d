#include "link/LineFramer.h"

#include "platform/Codec.h"

namespace drevan::link {
namespace {
// Frame markers compare their ASCII letters without regard to case; nothing else.
bool isMarker(QByteArrayView line, const char* marker) {
    const qsizetype n = qsizetype(qstrlen(marker));
    if (line.size() != n) return false;
    for (qsizetype i = 0; i < n; ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != marker[i]) return false;
    }
    return true;
}
bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80) return false;
    return true;
}

// Every 8-bit code page the recorders use agrees with ASCII below 0x80; most lines are
// plain ASCII and skip the code-page converter.
QString decodeLine(QByteArrayView line) {
    return isAscii(line) ? QString::fromLatin1(line) : codec::fromAnsi(line);
}
} // namespace

void LineFramer::setLimits(qint64 maxFrameBytes, qint64 maxFrameLines) {
    m_maxBytes = maxFrameBytes < 1 ? DefaultMaxFrameBytes : std::min(maxFrameBytes, HighestFrameBytes);
    m_maxLines = maxFrameLines < 1 ? DefaultMaxFrameLines : maxFrameLines;
}

void LineFramer::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    m_received += bytes.size();
    qsizetype pos = 0;
    if (m_discarding) {
        // Skip to the CR LF that ends the over-long line; it may straddle two reads.
        if (m_discardEndsInCr && bytes[0] == '\n') {
            pos = 1;
        } else {
            const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"));
            if (end < 0) {
                m_discardEndsInCr = bytes.back() == '\r';
                return;
            }
            pos = end + 2;
        }
        m_discarding = false;
        m_discardEndsInCr = false;
    }
    if (!m_partial.isEmpty() && pos < bytes.size()) {
        // The line begun in an earlier read; its CR LF may straddle the two reads.
        if (m_partial.endsWith('\r') && bytes[pos] == '\n') {
            m_partial.chop(1);
            handleLine(m_partial);
            ++pos;
        } else {
            const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"), pos);
            if (end < 0) {
                keepPartialLine(bytes.sliced(pos));
                return;
            }
            // A line too long to keep is thrown away whole.
            if (m_partial.size() + (end - pos) <= MaxLineBytes) {
                m_partial.append(bytes.sliced(pos, end - pos));
                handleLine(m_partial);
            }
            pos = end + 2;
        }
        m_partial = QByteArray();
    }
    // Whole lines straight from the read, without copying them first.
    for (;;) {
        const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"), pos);
        if (end < 0) break;
        handleLine(bytes.sliced(pos, end - pos));
        pos = end + 2;
    }
    if (pos < bytes.size()) keepPartialLine(bytes.sliced(pos));
}

void LineFramer::keepPartialLine(QByteArrayView rest) {
    if (m_partial.size() + rest.size() > MaxLineBytes + 1) {
        // Longer than any kept line even without its CR LF: skip to its end.
        m_discardEndsInCr = rest.back() == '\r';
        m_discarding = true;
        m_partial = QByteArray();
        return;
    }
    m_partial.append(rest);
}

void LineFramer::handleLine(QByteArrayView line) {
    if (line.size() > MaxLineBytes) return;
    const qsizetype zero = line.indexOf('\0');
    if (zero >= 0) line = line.first(zero);
    if (m_inFrame) {
        if (isMarker(line, ":end")) {
            m_inFrame = false;
            if (!m_frameDropped) {
                QStringList reply;
                reply.reserve(qsizetype(m_lineEnds.size()));
                const QByteArrayView all(m_frameBytes);
                quint32 begin = 0;
                for (const quint32 end : m_lineEnds) {
                    reply.append(decodeLine(all.sliced(begin, end - begin)));
                    begin = end;
                }
                m_frameBytes = QByteArray();
                std::vector<quint32>().swap(m_lineEnds);
                m_replies.push_back(resplit(reply));
            }
            m_frameDropped = false;
        } else if (!line.isEmpty() && !m_frameDropped) {
            if (m_frameBytes.size() + line.size() > m_maxBytes ||
                qint64(m_lineEnds.size()) + 1 > m_maxLines) {
                dropFrame();
                ++m_dropped;
                return;
            }
            m_frameBytes.append(line);
            m_lineEnds.push_back(quint32(m_frameBytes.size()));
        }
    } else if (isMarker(line, "data:")) {
        m_inFrame = true;
        m_frameDropped = false;
    }
}

void LineFramer::dropFrame() {
    m_frameBytes = QByteArray();
    std::vector<quint32>().swap(m_lineEnds);
    m_frameDropped = true;
}

qint64 LineFramer::heldBytes() const {
    return m_partial.capacity() + m_frameBytes.capacity() + qint64(m_lineEnds.capacity() * sizeof(quint32));
}

QStringList LineFramer::takeReply() {
    if (m_replies.empty()) return {};
    QStringList reply = std::move(m_replies.front());
    m_replies.pop_front();
    return reply;
}

void LineFramer::reset() {
    m_partial = QByteArray();
    m_discarding = false;
    m_discardEndsInCr = false;
    m_inFrame = false;
    dropFrame();
    m_frameDropped = false;
}

QStringList LineFramer::resplit(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        if (!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n'))) {
            out.append(line);
            continue;
        }
        // The line as it stands in the joined text, with the CR LF that follows it.
        const QString text = line + QLatin1String("\r\n");
        qsizetype i = 0;
        while (i < text.size()) {
            qsizetype j = i;
            while (j < text.size() && text[j] != QLatin1Char('\r') && text[j] != QLatin1Char('\n'))
                ++j;
            out.append(text.mid(i, j - i));
            if (j < text.size() && text[j] == QLatin1Char('\r')) ++j;
            if (j < text.size() && text[j] == QLatin1Char('\n')) ++j;
            i = j;
        }
    }
    return out;
}

} // namespace drevan::link

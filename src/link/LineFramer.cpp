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

void LineFramer::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    m_received += bytes.size();
    qsizetype pos = 0;
    if (m_discarding) {
        // Skip to the CR LF that ends the over-long line; it may straddle two reads.
        if (m_discardEndsInCr && bytes[0] == '\n') {
            pos = 1;
            m_discarding = false;
        } else {
            const qsizetype end = bytes.indexOf(QByteArrayView("\r\n"));
            if (end < 0) {
                m_discardEndsInCr = bytes.back() == '\r';
                return;
            }
            pos = end + 2;
            m_discarding = false;
        }
        m_discardEndsInCr = false;
    }
    m_buffer.append(bytes.sliced(pos));

    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n", std::max(m_scanFrom, lineStart));
        if (end < 0) break;
        handleLine(QByteArrayView(m_buffer).sliced(lineStart, end - lineStart));
        lineStart = end + 2;
    }
    m_buffer.remove(0, lineStart);
    // A CR at the very end may be the first half of the next CR LF.
    m_scanFrom = m_buffer.endsWith('\r') ? m_buffer.size() - 1 : m_buffer.size();

    if (m_buffer.size() > MaxLineBytes + 1) {
        m_discardEndsInCr = m_buffer.endsWith('\r');
        m_discarding = true;
        m_buffer.clear();
        m_scanFrom = 0;
    }
}

void LineFramer::handleLine(QByteArrayView line) {
    if (line.size() > MaxLineBytes) return;
    const qsizetype zero = line.indexOf('\0');
    if (zero >= 0) line = line.first(zero);
    if (m_inFrame) {
        if (isMarker(line, ":end")) {
            m_inFrame = false;
            m_replies.push_back(resplit(m_current));
            m_current.clear();
        } else if (!line.isEmpty()) {
            m_current.append(decodeLine(line));
        }
    } else if (isMarker(line, "data:")) {
        m_inFrame = true;
    }
}

QStringList LineFramer::takeReply() {
    if (m_replies.empty()) return {};
    QStringList reply = std::move(m_replies.front());
    m_replies.pop_front();
    return reply;
}

void LineFramer::reset() {
    m_buffer.clear();
    m_scanFrom = 0;
    m_discarding = false;
    m_discardEndsInCr = false;
    m_inFrame = false;
    m_current.clear();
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

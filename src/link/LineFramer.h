#pragma once
// Cuts the server's byte stream into CR LF lines and collects the lines between
// "data:" and ":end" into replies. Bytes arrive in segments of any size; the replies
// that come out are the same however the stream was cut.
#include <QByteArray>
#include <QStringList>
#include <deque>

namespace drevan::link {

class LineFramer {
  public:
    // Longest line kept. A longer line is thrown away whole, up to its CR LF: cutting it
    // would shift the positions of every later value line.
    static constexpr qsizetype MaxLineBytes = 65536;

    // Takes the bytes of one read. Every complete line is framed; complete replies are
    // queued in arrival order.
    void feed(QByteArrayView bytes);

    // All bytes fed since construction; a reset keeps counting.
    qint64 receivedBytes() const { return m_received; }

    bool hasReply() const { return !m_replies.empty(); }
    qsizetype pendingReplies() const { return qsizetype(m_replies.size()); }
    // The oldest complete reply; an empty list when none is waiting.
    QStringList takeReply();
    // Drops the replies that wait to be processed.
    void clearReplies() { m_replies.clear(); }

    // The connection closed: the unfinished line and the reply being received are
    // discarded. Replies that were complete stay queued.
    void reset();

    // A "data:" line has been seen and ":end" not yet.
    bool inFrame() const { return m_inFrame; }

    // Lines joined with CR LF and split again at every line break (CR, LF or CR LF), so
    // that a line holding a lone CR or LF becomes two lines.
    static QStringList resplit(const QStringList& lines);

  private:
    void handleLine(QByteArrayView line);

    QByteArray m_buffer;
    qsizetype m_scanFrom = 0;  // no CR LF starts before this offset of m_buffer
    bool m_discarding = false; // inside an over-long line, waiting for its CR LF
    bool m_discardEndsInCr = false;
    bool m_inFrame = false;
    QStringList m_current;
    std::deque<QStringList> m_replies;
    qint64 m_received = 0;
};

} // namespace drevan::link

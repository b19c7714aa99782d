#pragma once
// Cuts the server's byte stream into CR LF lines and collects the lines between
// "data:" and ":end" into replies. Bytes arrive in segments of any size; the replies
// that come out are the same however the stream was cut.
//
// A reply being received is held as its bytes end to end with one offset per line: a
// server that never ends its frame costs about as much memory as it sent, not a text
// object per line. A frame over the size or line limit is dropped whole, up to its
// ":end", and counted once; its memory is given back at once.
#include <QByteArray>
#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

namespace drevan::link {

class LineFramer {
  public:
    // Longest line kept. A longer line is thrown away whole, up to its CR LF: cutting it
    // would shift the positions of every later value line.
    static constexpr qsizetype MaxLineBytes = 65536;
    // Limits of one reply. A list of a million calls is about three million lines and
    // a quarter of a gigabyte; the defaults leave room for four times that.
    static constexpr qint64 DefaultMaxFrameBytes = qint64(1) << 30;
    static constexpr qint64 DefaultMaxFrameLines = qint64(1) << 24;
    // Line offsets are 32 bits wide; larger limits are taken as this.
    static constexpr qint64 HighestFrameBytes = 0x7FFF0000;

    // Limits below 1 give the defaults.
    void setLimits(qint64 maxFrameBytes, qint64 maxFrameLines);
    qint64 maxFrameBytes() const { return m_maxBytes; }
    qint64 maxFrameLines() const { return m_maxLines; }

    // Takes the bytes of one read. Every complete line is framed; complete replies are
    // queued in arrival order.
    void feed(QByteArrayView bytes);

    // All bytes fed since construction; a reset keeps counting.
    qint64 receivedBytes() const { return m_received; }

    bool hasReply() const { return !m_replies.empty(); }
    qsizetype pendingReplies() const { return qsizetype(m_replies.size()); }
    // The oldest complete reply; an empty list when none is waiting.
    QStringList takeReply();

    // The connection closed: the unfinished line and the reply being received are
    // discarded, and their memory given back. Replies that were complete stay queued.
    void reset();

    // A "data:" line has been seen and ":end" not yet.
    bool inFrame() const { return m_inFrame; }

    // Frames dropped for going over a limit since the last call; each counts once, when
    // it goes over.
    int takeDroppedFrames() { return std::exchange(m_dropped, 0); }
    // Bytes reserved for the unfinished line and the reply being received.
    qint64 heldBytes() const;

    // Lines joined with CR LF and split again at every line break (CR, LF or CR LF), so
    // that a line holding a lone CR or LF becomes two lines.
    static QStringList resplit(const QStringList& lines);

  private:
    void handleLine(QByteArrayView line);
    void keepPartialLine(QByteArrayView rest);
    void dropFrame();

    QByteArray m_partial;      // the start of a line whose CR LF has not come yet
    bool m_discarding = false; // inside an over-long line, waiting for its CR LF
    bool m_discardEndsInCr = false;
    bool m_inFrame = false;
    bool m_frameDropped = false; // the frame went over a limit; its lines are skipped
    QByteArray m_frameBytes;     // the kept lines of the reply being received, end to end
    std::vector<quint32> m_lineEnds;
    std::deque<QStringList> m_replies;
    qint64 m_received = 0;
    qint64 m_maxBytes = DefaultMaxFrameBytes;
    qint64 m_maxLines = DefaultMaxFrameLines;
    int m_dropped = 0;
};

} // namespace drevan::link

/*
 * Checks the line framer that cuts a raw byte stream into replies. Lines between a "data:" line
 * and an ":end" line, matched in any letter case, become one reply each. Tests push bytes through
 * feed(), sometimes in very small slices, then read the queued replies with hasReply() and
 * takeReply(). Other tests pin the byte counter and reset() after a dropped connection. They also
 * cover the per-line length limit and the per-frame limits set with setLimits(), whose overflows
 * takeDroppedFrames() counts.
 */
#include "link/LineFramer.h"

#include <QtTest>

using drevan::link::LineFramer;

namespace {
using Replies = QList<QStringList>;

// Takes every queued reply, oldest first, and leaves the queue empty.
Replies drain(LineFramer& framer) {
    Replies out;
    while (framer.hasReply())
        out << framer.takeReply();
    return out;
}

// Feeds the stream in segments of `size` bytes (0: all at once).
Replies feedInSegments(const QByteArray& stream, qsizetype size) {
    // A fresh framer per call, so a result never depends on an earlier stream.
    LineFramer framer;
    if (size <= 0) {
        framer.feed(stream);
    } else {
        // Slices of 1 or 2 bytes put a CR and its LF into different feed() calls. The last slice
        // is shorter when size does not divide the stream: 7 bytes in slices of 3 go in as 3, 3
        // and 1.
        for (qsizetype i = 0; i < stream.size(); i += size)
            framer.feed(QByteArrayView(stream).sliced(i, std::min(size, stream.size() - i)));
    }
    // A wrong byte count comes back as a one-line reply that no expected value matches, so the
    // caller's comparison fails.
    if (framer.receivedBytes() != stream.size())
        return {{QStringLiteral("byte count %1").arg(framer.receivedBytes())}};
    return drain(framer);
}
} // namespace

Q_DECLARE_METATYPE(Replies)

class TestFraming : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void frames_data();
    void frames();
    void overLongLines_data();
    void overLongLines();
    void resetDropsThePartialReplyOnly();
    void repliesQueueInOrder();
    void bytesCountAcrossResets();
    void frameLimits_data();
    void frameLimits();
    void endlessFrameIsHeldCompactlyAndGivenBack();
};

void TestFraming::frames_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Replies>("expected");

    QTest::newRow("one reply") << QByteArray("data:\r\ndatfiles\r\n0\r\n:end\r\n")
                               << Replies{{"datfiles", "0"}};
    QTest::newRow("markers in any case") << QByteArray("DATA:\r\nexit\r\n:End\r\n") << Replies{{"exit"}};
    QTest::newRow("lines outside a frame are dropped")
        << QByteArray("hello\r\ndata:\r\nexit\r\n:end\r\nafter\r\n") << Replies{{"exit"}};
    // The first " data:" has a leading blank, so "x" falls outside any frame. ":end " with a
    // trailing blank is kept as an ordinary line.
    QTest::newRow("a marker with blanks is no marker")
        << QByteArray(" data:\r\nx\r\ndata:\r\n:end \r\n:end\r\n") << Replies{{":end "}};
    QTest::newRow("second data: inside a frame is a line")
        << QByteArray("data:\r\ndata:\r\n:end\r\n") << Replies{{"data:"}};
    QTest::newRow("empty lines inside a frame are dropped")
        << QByteArray("data:\r\nstate\r\n\r\n1\r\n:end\r\n") << Replies{{"state", "1"}};
    QTest::newRow("empty reply") << QByteArray("data:\r\n:end\r\n") << Replies{{}};
    QTest::newRow("lone LF splits at hand-over")
        << QByteArray("data:\r\na\nb\r\n:end\r\n") << Replies{{"a", "b"}};
    QTest::newRow("lone CR splits at hand-over")
        << QByteArray("data:\r\na\rb\r\n:end\r\n") << Replies{{"a", "b"}};
    // "a\r\r\n" yields "a" and an empty line that is kept, unlike the truly empty line two rows
    // above, which is dropped.
    QTest::newRow("CR before the line end gives an empty line")
        << QByteArray("data:\r\na\r\r\nb\r\n:end\r\n") << Replies{{"a", "", "b"}};
    QTest::newRow("bytes after a zero byte are lost")
        << QByteArrayLiteral("data:\r\nab\0cd\r\n:end\r\n") << Replies{{"ab"}};
    // A zero byte cuts the rest of the line, so the lines still read as "data:" and ":end" and
    // open and close the frame.
    QTest::newRow("zero byte hides a marker's tail")
        << QByteArrayLiteral("data:\0junk\r\nx\r\n:end\0\r\n") << Replies{{"x"}};
    QTest::newRow("two replies") << QByteArray("data:\r\na\r\n:end\r\ndata:\r\nb\r\n:END\r\n")
                                 << Replies{{"a"}, {"b"}};
    // A frame that never closes yields nothing yet.
    QTest::newRow("reply without end stays pending") << QByteArray("data:\r\na\r\n") << Replies{};
    QTest::newRow("line without CR LF stays pending") << QByteArray("data:\r\na\r\n:end") << Replies{};
    // Bytes above 127 are read through the code page, not as UTF-8, where a lone such byte would
    // be invalid.
    QTest::newRow("code page text") << QByteArray("data:\r\nBej\xF6v\xF6 \xF5r\r\n:end\r\n")
                                    << Replies{{QStringLiteral("Bejövö őr")}};
}

void TestFraming::frames() {
    QFETCH(QByteArray, stream);
    QFETCH(Replies, expected);
    // However the stream is cut, the replies are the same.
    for (qsizetype size : {0, 1, 2, 3, 7, 4096}) {
        const Replies got = feedInSegments(stream, size);
        if (got != expected) qWarning() << "segment size" << size;
        QCOMPARE(got, expected);
    }
}

void TestFraming::overLongLines_data() {
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("kept");
    // A line of exactly MaxLineBytes is kept. Any longer line is dropped whole rather than split,
    // and the lines around it are unharmed.
    QTest::newRow("longest line kept") << LineFramer::MaxLineBytes << true;
    QTest::newRow("one byte more is dropped whole") << LineFramer::MaxLineBytes + 1 << false;
    QTest::newRow("far longer is dropped whole") << 5 * LineFramer::MaxLineBytes << false;
}

void TestFraming::overLongLines() {
    QFETCH(qsizetype, length);
    QFETCH(bool, kept);
    const QByteArray longLine(length, 'x');
    const QByteArray stream = "data:\r\nbefore\r\n" + longLine + "\r\nafter\r\n:end\r\n";
    Replies expected{{"before"}};
    if (kept) expected[0] << QString::fromLatin1(longLine);
    expected[0] << "after";
    // A slice of MaxLineBytes + 1 bytes holds a whole over-long line and more, so the overrun also
    // arrives within a single feed() call.
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(4096), LineFramer::MaxLineBytes + 1}) {
        QCOMPARE(feedInSegments(stream, size), expected);
    }
}

void TestFraming::resetDropsThePartialReplyOnly() {
    // A server that closes mid-reply leaves nothing half-applied.
    LineFramer framer;
    // The first frame is complete and queued. The second stops in the middle of a line at "12".
    framer.feed("data:\r\ncomplete\r\n:end\r\ndata:\r\naccess\r\n12");
    QVERIFY(framer.inFrame());
    framer.reset();
    QVERIFY(!framer.inFrame());
    // After reset() the framer is outside any frame, so these bytes, ":end" included, belong to no
    // reply.
    framer.feed("34\r\n:end\r\n"); // the rest of the old stream is no reply
    framer.feed("data:\r\nnext\r\n:end\r\n");
    QCOMPARE(drain(framer), (Replies{{"complete"}, {"next"}}));
}

void TestFraming::repliesQueueInOrder() {
    LineFramer framer;
    framer.feed("data:\r\n1\r\n:end\r\ndata:\r\n2\r\n:end\r\n");
    QCOMPARE(framer.pendingReplies(), 2);
    QCOMPARE(framer.takeReply(), QStringList{"1"});
    framer.feed("data:\r\n3\r\n:end\r\n");
    QCOMPARE(framer.takeReply(), QStringList{"2"});
    QCOMPARE(framer.takeReply(), QStringList{"3"});
    QVERIFY(!framer.hasReply());
    // Taking from an empty queue returns an empty list instead of failing.
    QCOMPARE(framer.takeReply(), QStringList{});
}

void TestFraming::bytesCountAcrossResets() {
    LineFramer framer;
    framer.feed("noise\r\n");
    framer.reset();
    framer.feed("data:\r\n:end\r\n");
    // The counter keeps every fed byte across reset(): 7 bytes of noise plus 13 bytes of an empty
    // frame.
    QCOMPARE(framer.receivedBytes(), qint64(7 + 13));
}

void TestFraming::frameLimits_data() {
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("maxLines");
    QTest::addColumn<bool>("kept");
    // The frame below: three lines of 3, 4 and 3 bytes.
    QTest::newRow("at both limits") << qint64(10) << qint64(3) << true;
    QTest::newRow("one byte over") << qint64(9) << qint64(3) << false;
    QTest::newRow("one line over") << qint64(10) << qint64(2) << false;
}

void TestFraming::frameLimits() {
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxLines);
    QFETCH(bool, kept);
    const QByteArray big = "data:\r\nabc\r\ndefg\r\nhij\r\n:end\r\n";
    const QByteArray stream = "data:\r\nx\r\n:end\r\n" + big + "data:\r\ny\r\n:end\r\n";
    for (qsizetype size : {0, 1, 5}) {
        LineFramer framer;
        framer.setLimits(maxBytes, maxLines);
        // A size of 0 steps by the whole stream, so that pass feeds it in one call.
        for (qsizetype i = 0; i < stream.size(); i += size ? size : stream.size())
            framer.feed(
                QByteArrayView(stream).sliced(i, std::min(size ? size : stream.size(), stream.size() - i)));
        Replies expected{{"x"}};
        if (kept) expected << QStringList{"abc", "defg", "hij"};
        expected << QStringList{"y"};
        // The lines after the limit are no reply of their own, and the frames around
        // the dropped one are whole.
        QCOMPARE(drain(framer), expected);
        // takeDroppedFrames() returns the count and clears it, so the second call gives 0.
        QCOMPARE(framer.takeDroppedFrames(), kept ? 0 : 1);
        QCOMPARE(framer.takeDroppedFrames(), 0);
    }
}

void TestFraming::endlessFrameIsHeldCompactlyAndGivenBack() {
    // A server that opens a frame and sends short lines for ever.
    LineFramer framer;
    // A line limit of 0 sets no cap here: hundreds of thousands of lines fit, and only the 4 MiB
    // byte limit applies.
    framer.setLimits(4 << 20, 0);
    QByteArray chunk;
    // 4096 lines of 9 bytes make a 36864-byte chunk. Each line keeps 7 of its bytes.
    for (int i = 0; i < 4096; ++i)
        chunk += "1234567\r\n";
    framer.feed("data:\r\n");
    qint64 fed = 0;
    while (fed < (3 << 20)) {
        framer.feed(chunk);
        fed += chunk.size();
    }
    // The kept bytes and a 4-byte offset per line, with room to grow.
    QVERIFY2(framer.heldBytes() <= 3 * fed, qPrintable(QString::number(framer.heldBytes())));
    QCOMPARE(framer.takeDroppedFrames(), 0);
    // The kept text passes 4 MiB after about 5.1 MiB has been fed (4 MiB × 9/7), so by 8 MiB the
    // frame has been dropped exactly once.
    while (fed < (8 << 20)) {
        framer.feed(chunk);
        fed += chunk.size();
    }
    QCOMPARE(framer.takeDroppedFrames(), 1);
    QCOMPARE(framer.heldBytes(), qint64(0)); // dropped: nothing kept while the rest runs out
    // The framer stays inside the dropped frame until its ":end", so the lines still arriving are
    // not read as a new reply.
    QVERIFY(framer.inFrame());
    framer.feed(":end\r\ndata:\r\nnext\r\n");
    // The new frame's "next" line is held until reset() discards it.
    QVERIFY(framer.heldBytes() > 0);
    framer.reset(); // the connection closed
    QCOMPARE(framer.heldBytes(), qint64(0));
    framer.feed("data:\r\nz\r\n:end\r\n");
    QCOMPARE(drain(framer), Replies{{"z"}});
}

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"

// Bad input for the two parsers of outside files: Tbook.bin and lost.csv. Fixed-seed
// mutations of valid files and hand-made hostile ones; the checks are that what is kept
// obeys the grid's limits and reads back the same, and that a hostile file's size fields
// cannot make the reader take more than a bounded amount of memory.
#include "MemoryLimit.h"
#include "StreamBytes.h"
#include "book/GridStream.h"
#include "book/LostCalls.h"
#include "book/LostCsv.h"
#include "book/PhoneBook.h"
#include "platform/Codec.h"

#include <QRandomGenerator>
#include <QTest>

using namespace drevan::book;
using namespace streambytes;

namespace {
// Applies one to eight random edits, all drawn from rng, so a fixed seed replays the same inputs
// in the same order. Each edit picks a position inside the current size. The loop stops once the
// data is empty, because there is then no position left to pick; a cut at position 0 empties it.
QByteArray mutate(QByteArray data, QRandomGenerator& rng) {
    const int edits = 1 + rng.bounded(8);
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        const int at = rng.bounded(int(data.size()));
        switch (rng.bounded(6)) {
        case 0:
            data[at] = char(rng.bounded(256));
            break; // any byte
        case 1:
            data[at] = char(rng.bounded(23));
            break; // a type byte
        case 2:
            data.truncate(at);
            break; // cut short
        case 3:
            // Inserts the four bytes that le gives for a random value up to 0x7FFFFFFE, so size
            // fields can claim far more data than follows them.
            data.insert(at, le(qint64(rng.bounded(0x7FFFFFFF)), 4));
            break; // a length
        case 4:
            // Copies up to 40 bytes from a random offset; near the end, mid returns fewer bytes.
            data.insert(at, data.mid(rng.bounded(int(data.size())), 40));
            break; // a repeated piece
        case 5:
            // Removes 0 to 15 bytes; a count that runs past the end is clipped to the end.
            data.remove(at, rng.bounded(16));
            break;
        }
    }
    return data;
}

// The load result is ignored on purpose: even a rejected or partial file must leave a grid with 1
// to MaxRows rows and ColumnCount to 64 columns. What was kept must then survive a write and
// reload as a complete load that writes the identical bytes.
void checkBook(const QByteArray& data) {
    PhoneBook book;
    book.loadBytes(data);
    QVERIFY(book.rowCount() >= 1 && book.rowCount() <= PhoneBook::MaxRows);
    QVERIFY(book.colCount() >= PhoneBook::ColumnCount && book.colCount() <= 64);
    // Whatever was read can be written and read back exactly.
    const QByteArray again = book.toBytes();
    PhoneBook back;
    QVERIFY(back.loadBytes(again).complete);
    QCOMPARE(back.toBytes(), again);
}
} // namespace

class TestBookFuzz : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void mutatedBooks();
    void hostileBooks_data();
    void hostileBooks();
    void mutatedLostFiles();
    void hostileLostFiles_data();
    void hostileLostFiles();
};

// The seed is a real book with a cell record and a property record appended, so the mutations also
// hit those record kinds and not only what toBytes writes.
void TestBookFuzz::mutatedBooks() {
    PhoneBook seed;
    seed.insertNumberAtTop(QStringLiteral("+36 1 234"));
    seed.setCell(2, 1, QStringLiteral("Kovács Béla"));
    seed.setCell(3, 1, QStringLiteral("日本"));
    const QByteArray valid =
        seed.toBytes() + cellRecord(1, 1, QByteArray(1, char(12)) + le(3, 4) + "abc", true) +
        record("TGridCellPropIO", prop("X", QByteArray(1, char(14)) + QByteArray(1, '\0')));
    // Seed 1234 makes all 3000 inputs reproducible; the iteration number printed on failure finds
    // the bad input again.
    QRandomGenerator rng(1234);
    for (int i = 0; i < 3000; ++i) {
        checkBook(mutate(valid, rng));
        // A failing QVERIFY inside checkBook returns only from checkBook, so the failure must be
        // noticed here to stop the loop.
        if (QTest::currentTestFailed()) {
            qWarning("iteration %d", i);
            return;
        }
    }
}

void TestBookFuzz::hostileBooks_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("T");
    QTest::newRow("signature only") << QByteArray("TPF0");
    QTest::newRow("class name past the end") << QByteArray("TPF0\xFF"
                                                           "abc");
    // In these rows a length field claims gigabytes while the file holds almost none of those
    // bytes, so the reader must fail on the short data rather than allocate the claimed size
    // first.
    QTest::newRow("4 GiB text") << record("TGridCellIO",
                                          prop("Cell", QByteArray(1, char(12)) + QByteArray(4, '\xFF')));
    QTest::newRow("2 GiB utf-8") << record("TGridCellIO",
                                           prop("Cell", QByteArray(1, char(20)) + le(0x7FFFFFFF, 4)));
    QTest::newRow("2 G utf-16 units")
        << record("TGridCellIO", prop("Cell", QByteArray(1, char(18)) + le(0x7FFFFFFF, 4)));
    QTest::newRow("binary past the end")
        << record("X", prop("B", QByteArray(1, char(10)) + le(1000, 4) + "xy"));
    // The same byte repeated 5000 times, as the row name says, gives nested lists, probing how
    // deep the reader recurses.
    QTest::newRow("nested lists") << QByteArray("TPF0") + str("X") + str("") + str("P") +
                                         QByteArray(5000, char(1));
    QTest::newRow("nested children")
        << QByteArray("TPF0") + str("X") + str("") + QByteArray(1, '\0') +
               QByteArray(3000, '\x01').replace('\x01', QByteArray("\x01X\x00\x00", 4));
    QTest::newRow("unterminated set")
        << record("X", prop("S", QByteArray(1, char(11)) + str("a") + str("b"))).chopped(3);
    // 1 << 40 is 1099511627776 rows, far above MaxRows; checkBook still requires the kept row
    // count to stay within the limit.
    QTest::newRow("row count int64") << record("TGridPropIO", prop("RowCount", i64(qint64(1) << 40)) +
                                                                  prop("FullGrid", boolean(true)));
    QTest::newRow("negative row count")
        << record("TGridPropIO", prop("RowCount", i8(-1)) + prop("FullGrid", boolean(true)));
    // A grid that declares large sizes but carries only one cell at its far corner; the kept grid
    // must still satisfy the 64-column cap in checkBook.
    QTest::newRow("wide grid, few cells") << gridRecord(64, 4000, "", "") + cellRecord(63, 3999, s6("x"));
    QTest::newRow("garbage") << QByteArray(100000, '\xA5');
}

void TestBookFuzz::hostileBooks() {
    QFETCH(QByteArray, data);
    // Sizes of gigabytes in the file: the reader must not believe them.
    testsupport::MemoryLimit limit(qint64(256) << 20);
    checkBook(data);
}

// The four seeds cover a semicolon file with a quoted field holding a delimiter and doubled
// quotes, a UTF-8 BOM with commas, a UTF-16LE BOM and a UTF-16BE BOM. The explicit lengths keep
// the embedded NUL bytes; i % 4 cycles through the seeds.
void TestBookFuzz::mutatedLostFiles() {
    const QByteArray seeds[] = {
        QByteArray(
            "2024. 01. 02.;10:00;+36 1;\"Kiss; J\"\"a\"\"nos\";Pecs;2\r\n2024. 01. 03.;11:00;123;;;1\r\n"),
        QByteArray("\xEF\xBB\xBF"
                   "a,b,\"c\vd\"\ne,f,g"),
        QByteArray("\xFF\xFE"
                   "a\0;\0b\0\n\0",
                   10),
        QByteArray("\xFE\xFF"
                   "\0a\0|\0b",
                   7),
    };
    QRandomGenerator rng(99);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray data = mutate(seeds[i % 4], rng);
        LostCalls lost;
        const LostLoadResult r = lost.loadBytes(data);
        lost.sortByColumn(LostCalls::DateColumn, Qt::DescendingOrder);
        // A file that did not load must still leave a grid of at least two rows.
        QVERIFY(lost.rowCount() >= 2 || r.loaded);
        // Columns never exceed the parser's field limit plus one.
        QVERIFY(lost.colCount() >= LostCalls::ColumnCount && lost.colCount() <= lostcsv::MaxFields + 1);
        if (r.loaded)
            QCOMPARE(lost.rowCount(), 1 + int(lostcsv::parse(drevan::codec::decodeWithBom(data)).size()));
        if (QTest::currentTestFailed()) return;
    }
}

void TestBookFuzz::hostileLostFiles_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("rows"); // grid rows afterwards, header included
    QTest::newRow("invalid utf-8 after bom") << QByteArray("\xEF\xBB\xBF\xC3(;\xFF\xFE\n") << 2;
    QTest::newRow("odd utf-16") << QByteArray("\xFF\xFE"
                                              "a\0;",
                                              5)
                                << 2;
    QTest::newRow("lone surrogate") << QByteArray("\xFF\xFE\x00\xD8;\x00", 6) << 2;
    // Two lines, "a\0b;c" and a lone NUL, give two rows after the header, so a NUL byte does not
    // end a line.
    QTest::newRow("nul bytes") << QByteArray("a\0b;c\n\0", 7) << 3;
    // 100000 quotes form one unterminated quoted field and give a single row.
    QTest::newRow("only quotes") << QByteArray(100000, '"') << 2;
    QTest::newRow("one enormous line") << QByteArray(3000000, 'x') + ";" + QByteArray(3000000, 'y') << 2;
    QTest::newRow("enormous line of delimiters") << QByteArray(3000000, ',') << 2;
    // Each of the 200000 newlines ends one empty record, giving the header plus 200000 rows.
    QTest::newRow("many empty lines") << QByteArray(200000, '\n') << 200001;
    // Two CRLF pairs and a lone CR end three records, giving the header plus three rows; a CRLF
    // counts as one line end.
    QTest::newRow("crlf pairs") << QByteArray("\r\n\r\n\r") << 4;
}

void TestBookFuzz::hostileLostFiles() {
    QFETCH(QByteArray, data);
    QFETCH(int, rows);
    testsupport::MemoryLimit limit(qint64(256) << 20);
    LostCalls lost;
    // Every hostile input here must still load, within the 256 MiB limit.
    QVERIFY(lost.loadBytes(data).loaded);
    lost.sortByColumn(LostCalls::DateColumn, Qt::DescendingOrder);
    QCOMPARE(lost.rowCount(), rows);
    QVERIFY(lost.colCount() <= lostcsv::MaxFields + 1);
}

QTEST_GUILESS_MAIN(TestBookFuzz)
#include "tst_bookfuzz.moc"

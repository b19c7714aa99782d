// The phone book's file, Tbook.bin: the format to the byte, the generic reader of its
// streamed records and what it does with damaged or hostile files.
#include "BookRows.h"
#include "StreamBytes.h"
#include "book/GridStream.h"
#include "book/PhoneBook.h"

#include <QTest>

using namespace drevan::book;
using namespace streambytes;

// Lets ValueType serve as a column type in the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(drevan::book::ValueType)

class TestBookFormat : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void designState();
    void documentedExampleBytes();
    void recordCount();
    void textValueTypes_data();
    void textValueTypes();
    void intValueTypes_data();
    void intValueTypes();
    void roundTrip();
    void crossReadIndependentWriter();
    void readerSkipsEveryValueType();
    void readerLimits_data();
    void readerLimits();
    void damagedKeepsWhatWasRead();
};

// A fresh book has a header row and one empty row, four columns with headers in columns 1 to 3,
// and counts as unchanged.
void TestBookFormat::designState() {
    PhoneBook book;
    QCOMPARE(book.rowCount(), 2);
    QCOMPARE(book.colCount(), 4);
    QCOMPARE(book.cell(1, 0), QStringLiteral("Telefonszám"));
    QCOMPARE(book.cell(2, 0), QStringLiteral("Név"));
    QCOMPARE(book.cell(3, 0), QStringLiteral("Cím"));
    QCOMPARE(book.grid().colWidth(3), 268);
    QVERIFY(!book.TBookChanged());
}

void TestBookFormat::documentedExampleBytes() {
    // Written by hand from the documented byte table; only the ID value is ours.
    const QByteArray idValue = QByteArray::fromHex("0400000100");
    // The grid record's class name, then the zero byte that precedes its properties.
    QByteArray expected = QByteArray::fromHex("54504630") + "\x0BTGridPropIO" + QByteArray(1, '\0');
    // Literals are split after each hex escape so that a following letter that is a hex digit,
    // such as the C of ColCount, is not read into the escape.
    expected += "\x08"
                "ColCount"
                "\x02\x04";
    expected += "\x08"
                "RowCount"
                "\x02\x02";
    expected += "\x09"
                "ColWidths"
                "\x06\x0E"
                "30,103,161,268";
    expected += "\x0A"
                "RowHeights"
                "\x06\x05"
                "22,22";
    expected += "\x08"
                "FullGrid"
                "\x09";
    expected += "\x02"
                "ID" +
                idValue;
    // Zero bytes ending the property list and the empty child list.
    expected += QByteArray(2, '\0');
    expected += QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0');
    // The zero values are appended apart, since a zero inside a literal would end it when
    // converted; this first cell, column 0 of row 0, has no text and so no Cell property.
    expected += QByteArray("\x03"
                           "Col"
                           "\x02") +
                QByteArray(1, '\0') +
                "\x03"
                "Row"
                "\x02" +
                QByteArray(1, '\0');
    expected += "\x07"
                "HasProp"
                "\x08" +
                QByteArray(2, '\0');
    // Second cell, column 1 of the header row, which does carry text.
    expected += QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0');
    expected += QByteArray("\x03"
                           "Col"
                           "\x02\x01"
                           "\x03"
                           "Row"
                           "\x02") +
                QByteArray(1, '\0');
    // The Cell value: a type byte, a four-byte length and the text's bytes.
    expected += "\x04"
                "Cell" +
                QByteArray::fromHex("140C000000") + QByteArray::fromHex("54656C65666F6E737A C3A16D");
    expected += "\x07"
                "HasProp"
                "\x08" +
                QByteArray(2, '\0');

    PhoneBook book;
    const QByteArray written = book.toBytes();
    // Only this prefix is compared: the grid and the first two cells. Hex with spaces makes a
    // mismatch readable byte by byte.
    QCOMPARE(written.left(expected.size()).toHex(' '), expected.toHex(' '));
    QCOMPARE(idValue, QByteArray::fromHex("04") + QByteArray::fromHex("00000100")); // 0x00010000, type 4
}

void TestBookFormat::recordCount() {
    PhoneBook book;
    // Three rows inserted at the top give five rows: the header, three numbers and the empty
    // design row.
    fill(book, {{"1"}, {"2"}, {"3"}});
    const QByteArray bytes = book.toBytes();
    const int n = book.rowCount() - 1;
    QCOMPARE(n, 4);
    // One grid record plus one record for each cell, empty ones included: 1 + 4 × 5 = 21
    // signatures.
    QCOMPARE(int(bytes.count("TPF0")), 1 + 4 * (n + 1));
    QCOMPARE(int(bytes.count("TGridCellIO")), 4 * (n + 1));
    // Empty texts have no "Cell" property: 3 header cells + 3 numbers (the design row is empty).
    QCOMPARE(int(bytes.count("\x04"
                             "Cell")),
             3 + 3);
}

void TestBookFormat::textValueTypes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ValueType>("type");
    QTest::newRow("ascii") << QStringLiteral("Kovacs Bela") << ValueType::String;
    // 255 characters still fit the short string type; 256 need the long one.
    QTest::newRow("ascii 255") << QString(255, u'a') << ValueType::String;
    QTest::newRow("ascii 256") << QString(256, u'a') << ValueType::LString;
    // 13 UTF-8 bytes against 22 for UTF-16, so UTF-8 wins.
    QTest::newRow("accented name") << QStringLiteral("Kovács Béla") << ValueType::Utf8String;
    QTest::newRow("long accented") << QString(300, u'a') + QStringLiteral("é") << ValueType::Utf8String;
    // UTF-8 not shorter than twice the UTF-16 length: UTF-16 wins.
    QTest::newRow("only accents") << QStringLiteral("áé") << ValueType::WString;
    QTest::newRow("one accent") << QStringLiteral("ő") << ValueType::WString;
    QTest::newRow("cjk") << QStringLiteral("日本") << ValueType::WString;
    // aáé takes 5 UTF-8 bytes against 6 for UTF-16, so UTF-8 wins; áé above takes 4 against 4, so
    // UTF-16 wins.
    QTest::newRow("half accents") << QStringLiteral("aáé") << ValueType::Utf8String;
}

void TestBookFormat::textValueTypes() {
    QFETCH(QString, text);
    QFETCH(ValueType, type);
    QCOMPARE(int(textValueType(text)), int(type));
    // And the writer really uses it: the cell's property is followed by that type byte.
    PhoneBook book;
    book.setCell(PhoneBook::NameColumn, 1, text);
    const QByteArray bytes = book.toBytes();
    // The design row has no text in columns 1 and 3, so the name cell is the last with text and
    // the last Cell property is its own; at + 5 skips the name's length byte and its four letters
    // to the type byte.
    const qsizetype at = bytes.lastIndexOf("\x04"
                                           "Cell");
    QVERIFY(at > 0);
    QCOMPARE(int(uchar(bytes[at + 5])), int(type));
    // Reading back must give the same text whatever type was chosen.
    PhoneBook back;
    QVERIFY(back.loadBytes(bytes).complete);
    QCOMPARE(back.cell(PhoneBook::NameColumn, 1), text);
}

void TestBookFormat::intValueTypes_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<ValueType>("type");
    // Int8 covers -128 to 127; one step past either end takes Int16.
    QTest::newRow("0") << 0 << ValueType::Int8;
    QTest::newRow("127") << 127 << ValueType::Int8;
    QTest::newRow("-128") << -128 << ValueType::Int8;
    QTest::newRow("128") << 128 << ValueType::Int16;
    QTest::newRow("-129") << -129 << ValueType::Int16;
    QTest::newRow("32767") << 32767 << ValueType::Int16;
    QTest::newRow("32768") << 32768 << ValueType::Int32;
    // Int16 ends at 32767, and 32768 and 65535 already take Int32, so no unsigned 16-bit form is
    // used.
    QTest::newRow("65535") << 65535 << ValueType::Int32;
}

void TestBookFormat::intValueTypes() {
    QFETCH(int, value);
    QFETCH(ValueType, type);
    QCOMPARE(int(intValueType(value)), int(type));
}

void TestBookFormat::roundTrip() {
    PhoneBook book;
    // Texts of many kinds: plus signs and spaces in a number, an empty name, a 400-character name,
    // CR LF in an address, CJK and accented capitals.
    fill(book, {{"+36 1 234 5678", "Kovács Béla", "Budapest, Fő utca 1."},
                {"06301234567", "", "Győr"},
                {"555", QString(400, u'n'), QStringLiteral("két\r\nsor")},
                {"日本", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", ""}});
    // A non-default width must survive the trip as well.
    book.setColWidth(2, 200);
    const QByteArray bytes = book.toBytes();
    PhoneBook back;
    const BookLoadResult r = back.loadBytes(bytes);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(back.rowCount(), book.rowCount());
    QCOMPARE(back.colCount(), 4);
    for (int row = 0; row < book.rowCount(); ++row)
        for (int col = 0; col < 4; ++col)
            QCOMPARE(back.cell(col, row), book.cell(col, row));
    QCOMPARE(back.grid().colWidth(2), 200);
    // Row 3 was never given a height, so it keeps the 22 pixels.
    QCOMPARE(back.grid().rowHeight(3), 22);
    // Writing the loaded book gives the very same bytes, so a load neither loses nor reorders
    // anything.
    QCOMPARE(back.toBytes(), bytes);
}

void TestBookFormat::crossReadIndependentWriter() {
    // What another writer of the format may produce: wider integer types, every text type,
    // 8-bit texts in the code page, cell-property and graphic records, default-valued
    // properties left out, cells outside the grid, fewer columns than the book keeps.
    QByteArray file =
        record("TGridPropIO", prop("ColCount", i16(3)) + prop("RowCount", i32(4)) +
                                  prop("ColWidths", s6("10,20,30")) + prop("RowHeights", s12("20,21,22,23")) +
                                  prop("FullGrid", boolean(true)) + prop("ID", i64(99)));
    // An 8-bit header text, then a UTF-16 one.
    file += cellRecord(1, 0, s6("Telefonszam"));
    file += cellRecord(2, 0, w18(QStringLiteral("Név")));
    // Col and Row come in wider integer types than the book's own writer uses; HasProp true is
    // followed by the cell-properties record.
    file += record("TGridCellIO", prop("Col", i32(1)) + prop("Row", i16(1)) + prop("Cell", s6("111")) +
                                      prop("HasProp", boolean(true)));
    // The cell-properties record of the cell above, with a nested property set, a
    // collection, a set and a graphic flag; then the graphic record.
    const QByteArray collection = QByteArray(1, char(14)) + i8(0) + QByteArray(1, char(1)) +
                                  prop("Width", i8(3)) + QByteArray(1, '\0') + QByteArray(1, char(1)) +
                                  prop("Style", QByteArray(1, char(7)) + str("psDot")) + QByteArray(2, '\0');
    // A set: its names, ended by a zero byte.
    const QByteArray set = QByteArray(1, char(11)) + str("fsBold") + str("fsItalic") + QByteArray(1, '\0');
    const QByteArray list = QByteArray(1, char(1)) + i8(1) + s6("x") + QByteArray(1, '\0');
    file += record("TGridCellPropIO",
                   prop("CellProperties.BrushColor", i32(0xFFFFFF)) + prop("CellProperties.FontStyle", set) +
                       prop("CellProperties.Borders", collection) + prop("CellProperties.Tags", list) +
                       prop("CellProperties.Ratio", QByteArray(1, char(5)) + QByteArray(10, '\x01')) +
                       prop("CellProperties.Weight", QByteArray(1, char(21)) + QByteArray(8, '\x02')) +
                       prop("CellProperties.Nothing", QByteArray(1, char(13))) +
                       prop("HasGraphic", boolean(true)));
    // A binary value: a four-byte length 5, then 5 bytes.
    file += record("TGridGraphicIO",
                   prop("GraphicType", s6("bitmap")) +
                       prop("Data", QByteArray(1, char(10)) + le(5, 4) + "\x01\x02\x03\x04\x05"));
    // A nested child object (flags byte with a child position, then the usual parts).
    const QByteArray child = QByteArray(1, char(0xF2)) + i8(0) + str("TChild") + str("c1") +
                             prop("A", i8(1)) + QByteArray(1, '\0') + QByteArray(1, '\0');
    // The record carries a child object, and the cell text before it must still be read.
    file +=
        record("TGridCellIO", prop("Col", i8(2)) + prop("Row", i8(1)) + prop("Cell", u20("Kovács")), child);
    // 8-bit text in the code page: 0xE1 is "á", 0xF5 is "ő" in windows-1250.
    file += record("TGridCellIO",
                   prop("Col", i8(2)) + prop("Row", i8(3)) + prop("Cell", s6("Gy\xF5r, F\xE1 u.")));
    // Column 3 is outside the file's three columns.
    file += cellRecord(3, 1, s6("outside"));
    // Col left out (its default, 0) and a cell outside the grid.
    file += record("TGridCellIO", prop("Row", i8(2)) + prop("Cell", s6("fixed")));
    // Column 9 and row 99 lie past the grid and must be dropped without growing it.
    file += cellRecord(9, 1, s6("outside"));
    file += cellRecord(1, 99, s6("outside"));
    // A 300-byte 8-bit text, which needs the four-byte length.
    file += cellRecord(1, 3, s12(QByteArray(300, 'z')));

    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QVERIFY2(r.complete, qPrintable(r.error));
    // Rows come from the file's RowCount, 4, while the column count never falls below the book's
    // four.
    QCOMPARE(book.rowCount(), 4);
    QCOMPARE(book.colCount(), 4); // at least the four columns
    QCOMPARE(book.cell(1, 0), QStringLiteral("Telefonszam"));
    QCOMPARE(book.cell(2, 0), QStringLiteral("Név"));
    QCOMPARE(book.cell(3, 0), QString()); // the file's header replaced the design one
    QCOMPARE(book.cell(1, 1), QStringLiteral("111"));
    QCOMPARE(book.cell(2, 1), QStringLiteral("Kovács"));
    QCOMPARE(book.cell(2, 3), QStringLiteral("Győr, Fá u."));
    // Column 3 was outside the file's three columns, so its cell stays empty.
    QCOMPARE(book.cell(3, 1), QString());
    // A Col left out reads as 0.
    QCOMPARE(book.cell(0, 2), QStringLiteral("fixed"));
    QCOMPARE(book.cell(1, 3), QString(300, u'z'));
    // From ColWidths 10,20,30; column 3 has no entry and takes the default.
    QCOMPARE(book.grid().colWidth(1), 20);
    QCOMPARE(book.grid().colWidth(3), Grid::DefaultColWidth);
    // The fourth entry of the long RowHeights list, 23.
    QCOMPARE(book.grid().rowHeight(3), 23);
    // Lookups work on what was read: 111 is found at column 1, row 1, and its entry takes the name
    // from column 2 and an empty address.
    QCOMPARE(book.FindInGrid(QStringLiteral("111")), (GridHit{true, 1, 1}));
    QCOMPARE(book.entryFor(QStringLiteral("111")), (NameAddress{QStringLiteral("Kovács"), QString()}));
}

void TestBookFormat::readerSkipsEveryValueType() {
    // One property of each value type in a record of an unknown kind, then a cell: the
    // cell must arrive, whatever came before it.
    const QList<QByteArray> values = {QByteArray(1, '\0'),
                                      i8(-1),
                                      i16(-300),
                                      i32(-70000),
                                      QByteArray(1, char(5)) + QByteArray(10, 'e'),
                                      s6("six"),
                                      QByteArray(1, char(7)) + str("ident"),
                                      boolean(false),
                                      boolean(true),
                                      QByteArray(1, char(10)) + le(3, 4) + "bin",
                                      QByteArray(1, char(11)) + str("a") + QByteArray(1, '\0'),
                                      s12("twelve"),
                                      QByteArray(1, char(13)),
                                      QByteArray(1, char(14)) + QByteArray(1, '\0'),
                                      QByteArray(1, char(15)) + "1234",
                                      QByteArray(1, char(16)) + "12345678",
                                      QByteArray(1, char(17)) + "12345678",
                                      w18(QStringLiteral("ű")),
                                      i64(1),
                                      u20(QStringLiteral("ű")),
                                      QByteArray(1, char(21)) + "12345678"};
    QByteArray props;
    int n = 0;
    // Names P0, P1, ... keep every property distinct.
    for (const QByteArray& v : values)
        props += prop("P" + QByteArray::number(n++), v);
    // The middle record's class is unknown to the reader, so it must skip each value by its type
    // alone; if any skip misjudged a length, the following cell would be lost.
    const QByteArray file =
        gridRecord(4, 2, "1,2,3,4", "5,6") + record("TSomethingElse", props) + cellRecord(1, 1, s6("kept"));
    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(book.cell(1, 1), QStringLiteral("kept"));
}

void TestBookFormat::readerLimits_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("rows");
    // 65536 rows is the most accepted. One more, or none, fails and leaves the design book's two
    // rows. A single row, the header alone, is accepted.
    QTest::newRow("row count 65536") << gridRecord(4, 65536, "", "") << true << 65536;
    QTest::newRow("row count 65537") << gridRecord(4, 65537, "", "") << false << 2;
    QTest::newRow("row count 0") << gridRecord(4, 0, "", "") << false << 2;
    QTest::newRow("row count 1") << gridRecord(4, 1, "", "") << true << 1;
    // Columns past the 64th are dropped (and the load counts as incomplete, so the file
    // is kept as .bak before a save).
    QTest::newRow("column count 1000")
        << record("TGridPropIO",
                  prop("ColCount", i16(1000)) + prop("RowCount", i8(3)) + prop("FullGrid", boolean(true))) +
               cellRecord(1, 1, s6("kept")) + cellRecord(100, 1, s6("dropped"))
        << false << 3;
    // An unknown type byte cannot be skipped, so the load stops.
    QTest::newRow("unknown type byte")
        << record("TGridCellIO", prop("Col", QByteArray(1, char(99)))) << false << 2;
    // A length past the end of the data, a negative length and a UTF-16 length of 2^30 units must
    // each leave the load incomplete.
    QTest::newRow("huge length") << record("TGridCellIO",
                                           prop("Cell", QByteArray(1, char(12)) + le(0x7FFFFFFF, 4)))
                                 << false << 2;
    QTest::newRow("negative length") << record("TGridCellIO",
                                               prop("Cell", QByteArray(1, char(20)) + le(-5, 4)))
                                     << false << 2;
    QTest::newRow("huge utf16 length")
        << record("TGridCellIO", prop("Cell", QByteArray(1, char(18)) + le(0x40000000, 4))) << false << 2;
    // A text where an index integer is expected is rejected.
    QTest::newRow("text as index") << record("TGridCellIO", prop("Col", s6("1"))) << false << 2;
    QTest::newRow("no signature") << QByteArray("TPF1\x0BTGridCellIO") << false << 2;
    // Property P's value is 100000 bytes of 1, the row called deep lists; the load must end
    // incomplete with the design book kept.
    QByteArray deep = QByteArray("TPF0") + str("X") + str("") + str("P");
    deep += QByteArray(100000, char(1));
    QTest::newRow("deep lists") << deep << false << 2;
    // Bad UTF-8 and a lone UTF-16 surrogate do not stop the load; it completes with the file's two
    // rows.
    QTest::newRow("invalid utf8 and lone surrogate")
        << gridRecord(4, 2, "", "") + cellRecord(1, 1, QByteArray(1, char(20)) + le(3, 4) + "\xFF\xC3(") +
               cellRecord(2, 1, QByteArray(1, char(18)) + le(1, 4) + QByteArray::fromHex("00D8"))
        << true << 2;
}

void TestBookFormat::readerLimits() {
    QFETCH(QByteArray, file);
    QFETCH(bool, complete);
    QFETCH(int, rows);
    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QCOMPARE(r.complete, complete);
    QCOMPARE(book.rowCount(), rows);
    // Whatever the file, the column count stays from 4 to 64.
    QVERIFY(book.colCount() >= 4 && book.colCount() <= 64);
    // For the 1000-column file, the cell in column 1 is kept while the one in column 100 is
    // dropped.
    if (QByteArray(QTest::currentDataTag()) == "column count 1000") {
        QCOMPARE(book.colCount(), 64);
        QCOMPARE(book.cell(1, 1), QStringLiteral("kept"));
    }
}

void TestBookFormat::damagedKeepsWhatWasRead() {
    PhoneBook source;
    // Source rows: the header, 1/a/b, 2/c/d and the empty design row, four in all.
    fill(source, {{"1", "a", "b"}, {"2", "c", "d"}});
    const QByteArray bytes = source.toBytes();
    // Cut the file inside the record of cell (2, 2): cells before it stay, it and later ones not.
    const QByteArray marker = QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0') +
                              "\x03"
                              "Col"
                              "\x02\x02"
                              "\x03"
                              "Row"
                              "\x02\x02";
    // The marker holds Col 2 and Row 2 as one-byte integers, the form the writer used for these
    // small indexes.
    const qsizetype cellStart = bytes.indexOf(marker);
    QVERIFY(cellStart > 0);
    // For each cut 2 to 29 bytes into that record, the grid record has already set four rows, the
    // cells of row 1 and column 1 of row 2 came before the cut, and cell (2, 2) is lost.
    for (qsizetype cut = cellStart + 2; cut < cellStart + 30; ++cut) {
        PhoneBook book;
        const BookLoadResult r = book.loadBytes(bytes.left(cut));
        QVERIFY(!r.complete);
        QCOMPARE(book.rowCount(), 4);
        QCOMPARE(book.cell(1, 1), QStringLiteral("1"));
        QCOMPARE(book.cell(1, 2), QStringLiteral("2"));
        QCOMPARE(book.cell(2, 2), QString());
        QCOMPARE(book.FindInGrid(QStringLiteral("2")), (GridHit{true, 1, 2}));
    }
    // Every cut of the file: what is kept is the source's own cells, never a made-up one;
    // a cut between records reads as complete, a cut into a record, even a single byte
    // into it, does not.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        PhoneBook book;
        const BookLoadResult r = book.loadBytes(bytes.left(cut));
        // Any prefix keeps at least four columns and one row, and never more rows than the source.
        QVERIFY(book.colCount() >= 4 && book.rowCount() >= 1 && book.rowCount() <= source.rowCount());
        for (int row = 1; row < book.rowCount(); ++row)
            for (int col = 1; col <= 3; ++col)
                if (!book.cell(col, row).isEmpty()) QCOMPARE(book.cell(col, row), source.cell(col, row));
        // Distance from the start of the last record beginning at or before the cut; a record
        // starting exactly at cut counts, so a cut on a boundary gives 0. A cut at 0 gives 0 as
        // well, so empty input must read as complete. This relies on no cell text containing TPF0,
        // which holds for these texts.
        const qsizetype intoRecord = cut == bytes.size() ? 0 : cut - bytes.lastIndexOf("TPF0", cut);
        const QString where = QStringLiteral("cut at %1 of %2 bytes").arg(cut).arg(bytes.size());
        QVERIFY2(r.complete == (intoRecord == 0), qPrintable(where));
    }
    // A stray byte after the last record (the format has no trailer): damage, told with
    // where it is, and every cell before it is kept.
    for (const char stray : {'\0', '\x01', 'T'}) {
        PhoneBook book;
        const QByteArray file = bytes + stray;
        const BookLoadResult r = book.loadBytes(file);
        QVERIFY(!r.complete);
        // The stray byte sits at offset bytes.size(), and the message must name that offset.
        QVERIFY2(r.error.startsWith(QStringLiteral("damaged record at byte %1:").arg(bytes.size())),
                 qPrintable(r.error));
        // Every cell, header and empty row included, is as in the source.
        QCOMPARE(book.rowCount(), source.rowCount());
        for (int row = 0; row < source.rowCount(); ++row)
            for (int col = 0; col < source.colCount(); ++col)
                QCOMPARE(book.cell(col, row), source.cell(col, row));
    }
}

QTEST_GUILESS_MAIN(TestBookFormat)
#include "tst_bookformat.moc"

// The phone book: the Tbook.bin format to the byte, the generic reader, the look-up and
// its index, automatic rows, the "Vissza" propagation and the file handling.
#include "StreamBytes.h"
#include "book/BookModels.h"
#include "book/GridStream.h"
#include "book/PhoneBook.h"
#include "platform/Errors.h"
#include "platform/LongSteps.h"
#include "platform/NativePath.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace drevan::book;
using drevan::Pacer;
using namespace streambytes;

Q_DECLARE_METATYPE(drevan::book::ValueType)

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The call list as the propagation sees it.
struct FakeCalls : NameAddressTarget {
    QStringList numbers;
    QStringList names, addresses;
    explicit FakeCalls(QStringList n) : numbers(std::move(n)) {
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            names << QStringLiteral("old");
            addresses << QStringLiteral("old");
        }
    }
    int rowCount() const override { return int(numbers.size()); }
    QString numberAt(int row) const override { return numbers[row]; }
    void setNameAddress(int row, const QString& n, const QString& a) override {
        names[row] = n;
        addresses[row] = a;
    }
};

// A book whose data rows are given top to bottom as {number, name, address}.
void fill(PhoneBook& book, const QList<QStringList>& rows) {
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        QVERIFY(book.insertNumberAtTop(rows[i].value(0, QStringLiteral("x"))));
        book.setCell(PhoneBook::NameColumn, 1, rows[i].value(1));
        book.setCell(PhoneBook::AddressColumn, 1, rows[i].value(2));
    }
}
} // namespace

class TestPhoneBook : public QObject {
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
    void findInGrid_data();
    void findInGrid();
    void indexMatchesScan();
    void automaticRows();
    void fullBookRefusesRows();
    void propagation();
    void propagationBreathesAndStops();
    void fileLocations();
    void loadMissingAndSave();
    void saveIsAtomicAndKeepsBackups();
    void saveFailureKeepsOldFile();
    void model();
};

void TestPhoneBook::designState() {
    PhoneBook book;
    QCOMPARE(book.rowCount(), 2);
    QCOMPARE(book.colCount(), 4);
    QCOMPARE(book.cell(1, 0), QStringLiteral("Telefonszám"));
    QCOMPARE(book.cell(2, 0), QStringLiteral("Név"));
    QCOMPARE(book.cell(3, 0), QStringLiteral("Cím"));
    QCOMPARE(book.grid().colWidth(3), 268);
    QVERIFY(!book.TBookChanged());
}

void TestPhoneBook::documentedExampleBytes() {
    // Written by hand from the documented byte table; only the ID value is ours.
    const QByteArray idValue = QByteArray::fromHex("0400000100");
    QByteArray expected = QByteArray::fromHex("54504630") + "\x0BTGridPropIO" + QByteArray(1, '\0');
    expected += "\x08" "ColCount" "\x02\x04";
    expected += "\x08" "RowCount" "\x02\x02";
    expected += "\x09" "ColWidths" "\x06\x0E" "30,103,161,268";
    expected += "\x0A" "RowHeights" "\x06\x05" "22,22";
    expected += "\x08" "FullGrid" "\x09";
    expected += "\x02" "ID" + idValue;
    expected += QByteArray(2, '\0');
    expected += QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0');
    expected += QByteArray("\x03" "Col" "\x02") + QByteArray(1, '\0') + "\x03" "Row" "\x02" + QByteArray(1, '\0');
    expected += "\x07" "HasProp" "\x08" + QByteArray(2, '\0');
    expected += QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0');
    expected += QByteArray("\x03" "Col" "\x02\x01" "\x03" "Row" "\x02") + QByteArray(1, '\0');
    expected += "\x04" "Cell" + QByteArray::fromHex("140C000000") + QByteArray::fromHex("54656C65666F6E737A C3A16D");
    expected += "\x07" "HasProp" "\x08" + QByteArray(2, '\0');

    PhoneBook book;
    const QByteArray written = book.toBytes();
    QCOMPARE(written.left(expected.size()).toHex(' '), expected.toHex(' '));
    QCOMPARE(idValue, QByteArray::fromHex("04") + QByteArray::fromHex("00000100")); // 0x00010000, type 4
}

void TestPhoneBook::recordCount() {
    PhoneBook book;
    fill(book, {{"1"}, {"2"}, {"3"}});
    const QByteArray bytes = book.toBytes();
    const int n = book.rowCount() - 1;
    QCOMPARE(n, 4);
    QCOMPARE(int(bytes.count("TPF0")), 1 + 4 * (n + 1));
    QCOMPARE(int(bytes.count("TGridCellIO")), 4 * (n + 1));
    // Empty texts have no "Cell" property: 3 header cells + 3 numbers (the design row is empty).
    QCOMPARE(int(bytes.count("\x04" "Cell")), 3 + 3);
}

void TestPhoneBook::textValueTypes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ValueType>("type");
    QTest::newRow("ascii") << QStringLiteral("Kovacs Bela") << ValueType::String;
    QTest::newRow("ascii 255") << QString(255, u'a') << ValueType::String;
    QTest::newRow("ascii 256") << QString(256, u'a') << ValueType::LString;
    QTest::newRow("accented name") << QStringLiteral("Kovács Béla") << ValueType::Utf8String;
    QTest::newRow("long accented") << QString(300, u'a') + QStringLiteral("é") << ValueType::Utf8String;
    // UTF-8 not shorter than twice the UTF-16 length: UTF-16 wins.
    QTest::newRow("only accents") << QStringLiteral("áé") << ValueType::WString;
    QTest::newRow("one accent") << QStringLiteral("ő") << ValueType::WString;
    QTest::newRow("cjk") << QStringLiteral("日本") << ValueType::WString;
    QTest::newRow("half accents") << QStringLiteral("aáé") << ValueType::Utf8String;
}

void TestPhoneBook::textValueTypes() {
    QFETCH(QString, text);
    QFETCH(ValueType, type);
    QCOMPARE(int(textValueType(text)), int(type));
    // And the writer really uses it: the cell's property is followed by that type byte.
    PhoneBook book;
    book.setCell(PhoneBook::NameColumn, 1, text);
    const QByteArray bytes = book.toBytes();
    const qsizetype at = bytes.lastIndexOf("\x04" "Cell");
    QVERIFY(at > 0);
    QCOMPARE(int(uchar(bytes[at + 5])), int(type));
    PhoneBook back;
    QVERIFY(back.loadBytes(bytes).complete);
    QCOMPARE(back.cell(PhoneBook::NameColumn, 1), text);
}

void TestPhoneBook::intValueTypes_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<ValueType>("type");
    QTest::newRow("0") << 0 << ValueType::Int8;
    QTest::newRow("127") << 127 << ValueType::Int8;
    QTest::newRow("-128") << -128 << ValueType::Int8;
    QTest::newRow("128") << 128 << ValueType::Int16;
    QTest::newRow("-129") << -129 << ValueType::Int16;
    QTest::newRow("32767") << 32767 << ValueType::Int16;
    QTest::newRow("32768") << 32768 << ValueType::Int32;
    QTest::newRow("65535") << 65535 << ValueType::Int32;
}

void TestPhoneBook::intValueTypes() {
    QFETCH(int, value);
    QFETCH(ValueType, type);
    QCOMPARE(int(intValueType(value)), int(type));
}

void TestPhoneBook::roundTrip() {
    PhoneBook book;
    fill(book, {{"+36 1 234 5678", "Kovács Béla", "Budapest, Fő utca 1."},
                {"06301234567", "", "Győr"},
                {"555", QString(400, u'n'), QStringLiteral("két\r\nsor")},
                {"日本", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", ""}});
    book.setColWidth(2, 200);
    const QByteArray bytes = book.toBytes();
    PhoneBook back;
    const BookLoadResult r = back.loadBytes(bytes);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(back.rowCount(), book.rowCount());
    QCOMPARE(back.colCount(), 4);
    for (int row = 0; row < book.rowCount(); ++row)
        for (int col = 0; col < 4; ++col) QCOMPARE(back.cell(col, row), book.cell(col, row));
    QCOMPARE(back.grid().colWidth(2), 200);
    QCOMPARE(back.grid().rowHeight(3), 22);
    QCOMPARE(back.toBytes(), bytes);
}

void TestPhoneBook::crossReadIndependentWriter() {
    // What another writer of the format may produce: wider integer types, every text type,
    // 8-bit texts in the code page, cell-property and graphic records, default-valued
    // properties left out, cells outside the grid, fewer columns than the book keeps.
    QByteArray file = record("TGridPropIO", prop("ColCount", i16(3)) + prop("RowCount", i32(4)) +
                                                prop("ColWidths", s6("10,20,30")) +
                                                prop("RowHeights", s12("20,21,22,23")) +
                                                prop("FullGrid", boolean(true)) + prop("ID", i64(99)));
    file += cellRecord(1, 0, s6("Telefonszam"));
    file += cellRecord(2, 0, w18(QStringLiteral("Név")));
    file += record("TGridCellIO", prop("Col", i32(1)) + prop("Row", i16(1)) + prop("Cell", s6("111")) +
                                      prop("HasProp", boolean(true)));
    // The cell-properties record of the cell above, with a nested property set, a
    // collection, a set and a graphic flag; then the graphic record.
    const QByteArray collection = QByteArray(1, char(14)) + i8(0) + QByteArray(1, char(1)) +
                                  prop("Width", i8(3)) + QByteArray(1, '\0') + QByteArray(1, char(1)) +
                                  prop("Style", QByteArray(1, char(7)) + str("psDot")) + QByteArray(2, '\0');
    const QByteArray set = QByteArray(1, char(11)) + str("fsBold") + str("fsItalic") + QByteArray(1, '\0');
    const QByteArray list = QByteArray(1, char(1)) + i8(1) + s6("x") + QByteArray(1, '\0');
    file += record("TGridCellPropIO",
                   prop("CellProperties.BrushColor", i32(0xFFFFFF)) + prop("CellProperties.FontStyle", set) +
                       prop("CellProperties.Borders", collection) + prop("CellProperties.Tags", list) +
                       prop("CellProperties.Ratio", QByteArray(1, char(5)) + QByteArray(10, '\x01')) +
                       prop("CellProperties.Weight", QByteArray(1, char(21)) + QByteArray(8, '\x02')) +
                       prop("CellProperties.Nothing", QByteArray(1, char(13))) +
                       prop("HasGraphic", boolean(true)));
    file += record("TGridGraphicIO", prop("GraphicType", s6("bitmap")) +
                                         prop("Data", QByteArray(1, char(10)) + le(5, 4) + "\x01\x02\x03\x04\x05"));
    // A nested child object (flags byte with a child position, then the usual parts).
    const QByteArray child = QByteArray(1, char(0xF2)) + i8(0) + str("TChild") + str("c1") + prop("A", i8(1)) +
                             QByteArray(1, '\0') + QByteArray(1, '\0');
    file += record("TGridCellIO", prop("Col", i8(2)) + prop("Row", i8(1)) + prop("Cell", u20("Kovács")), child);
    // 8-bit text in the code page: 0xE1 is "á", 0xF5 is "ő" in windows-1250.
    file += record("TGridCellIO", prop("Col", i8(2)) + prop("Row", i8(3)) + prop("Cell", s6("Gy\xF5r, F\xE1 u.")));
    // Column 3 is outside the file's three columns.
    file += cellRecord(3, 1, s6("outside"));
    // Col left out (its default, 0) and a cell outside the grid.
    file += record("TGridCellIO", prop("Row", i8(2)) + prop("Cell", s6("fixed")));
    file += cellRecord(9, 1, s6("outside"));
    file += cellRecord(1, 99, s6("outside"));
    file += cellRecord(1, 3, s12(QByteArray(300, 'z')));
    file += QByteArray(1, '\0'); // a single trailing byte is no record

    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(book.rowCount(), 4);
    QCOMPARE(book.colCount(), 4); // at least the four columns
    QCOMPARE(book.cell(1, 0), QStringLiteral("Telefonszam"));
    QCOMPARE(book.cell(2, 0), QStringLiteral("Név"));
    QCOMPARE(book.cell(3, 0), QString()); // the file's header replaced the design one
    QCOMPARE(book.cell(1, 1), QStringLiteral("111"));
    QCOMPARE(book.cell(2, 1), QStringLiteral("Kovács"));
    QCOMPARE(book.cell(2, 3), QStringLiteral("Győr, Fá u."));
    QCOMPARE(book.cell(3, 1), QString());
    QCOMPARE(book.cell(0, 2), QStringLiteral("fixed"));
    QCOMPARE(book.cell(1, 3), QString(300, u'z'));
    QCOMPARE(book.grid().colWidth(1), 20);
    QCOMPARE(book.grid().colWidth(3), Grid::DefaultColWidth);
    QCOMPARE(book.grid().rowHeight(3), 23);
    QCOMPARE(book.FindInGrid(QStringLiteral("111")), (GridHit{true, 1, 1}));
    QCOMPARE(book.entryFor(QStringLiteral("111")), (NameAddress{QStringLiteral("Kovács"), QString()}));
}

void TestPhoneBook::readerSkipsEveryValueType() {
    // One property of each value type in a record of an unknown kind, then a cell: the
    // cell must arrive, whatever came before it.
    const QList<QByteArray> values = {
        QByteArray(1, '\0'),          i8(-1), i16(-300), i32(-70000), QByteArray(1, char(5)) + QByteArray(10, 'e'),
        s6("six"),                    QByteArray(1, char(7)) + str("ident"), boolean(false), boolean(true),
        QByteArray(1, char(10)) + le(3, 4) + "bin",
        QByteArray(1, char(11)) + str("a") + QByteArray(1, '\0'), s12("twelve"), QByteArray(1, char(13)),
        QByteArray(1, char(14)) + QByteArray(1, '\0'), QByteArray(1, char(15)) + "1234",
        QByteArray(1, char(16)) + "12345678", QByteArray(1, char(17)) + "12345678", w18(QStringLiteral("ű")),
        i64(1) , u20(QStringLiteral("ű")), QByteArray(1, char(21)) + "12345678"};
    QByteArray props;
    int n = 0;
    for (const QByteArray& v : values) props += prop("P" + QByteArray::number(n++), v);
    const QByteArray file = gridRecord(4, 2, "1,2,3,4", "5,6") + record("TSomethingElse", props) +
                            cellRecord(1, 1, s6("kept"));
    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(book.cell(1, 1), QStringLiteral("kept"));
}

void TestPhoneBook::readerLimits_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("rows");
    QTest::newRow("row count 65536") << gridRecord(4, 65536, "", "") << true << 65536;
    QTest::newRow("row count 65537") << gridRecord(4, 65537, "", "") << false << 2;
    QTest::newRow("row count 0") << gridRecord(4, 0, "", "") << false << 2;
    QTest::newRow("row count 1") << gridRecord(4, 1, "", "") << true << 1;
    // Columns past the 64th are dropped (and the load counts as incomplete, so the file
    // is kept as .bak before a save).
    QTest::newRow("column count 1000")
        << record("TGridPropIO", prop("ColCount", i16(1000)) + prop("RowCount", i8(3)) + prop("FullGrid", boolean(true))) +
               cellRecord(1, 1, s6("kept")) + cellRecord(100, 1, s6("dropped"))
        << false << 3;
    QTest::newRow("unknown type byte") << record("TGridCellIO", prop("Col", QByteArray(1, char(99)))) << false << 2;
    QTest::newRow("huge length") << record("TGridCellIO", prop("Cell", QByteArray(1, char(12)) + le(0x7FFFFFFF, 4)))
                                 << false << 2;
    QTest::newRow("negative length") << record("TGridCellIO", prop("Cell", QByteArray(1, char(20)) + le(-5, 4)))
                                     << false << 2;
    QTest::newRow("huge utf16 length") << record("TGridCellIO", prop("Cell", QByteArray(1, char(18)) + le(0x40000000, 4)))
                                       << false << 2;
    QTest::newRow("text as index") << record("TGridCellIO", prop("Col", s6("1"))) << false << 2;
    QTest::newRow("no signature") << QByteArray("TPF1\x0BTGridCellIO") << false << 2;
    QByteArray deep = QByteArray("TPF0") + str("X") + str("") + str("P");
    deep += QByteArray(100000, char(1));
    QTest::newRow("deep lists") << deep << false << 2;
    QTest::newRow("invalid utf8 and lone surrogate")
        << gridRecord(4, 2, "", "") + cellRecord(1, 1, QByteArray(1, char(20)) + le(3, 4) + "\xFF\xC3(") +
               cellRecord(2, 1, QByteArray(1, char(18)) + le(1, 4) + QByteArray::fromHex("00D8"))
        << true << 2;
}

void TestPhoneBook::readerLimits() {
    QFETCH(QByteArray, file);
    QFETCH(bool, complete);
    QFETCH(int, rows);
    PhoneBook book;
    const BookLoadResult r = book.loadBytes(file);
    QCOMPARE(r.complete, complete);
    QCOMPARE(book.rowCount(), rows);
    QVERIFY(book.colCount() >= 4 && book.colCount() <= 64);
    if (QByteArray(QTest::currentDataTag()) == "column count 1000") {
        QCOMPARE(book.colCount(), 64);
        QCOMPARE(book.cell(1, 1), QStringLiteral("kept"));
    }
}

void TestPhoneBook::damagedKeepsWhatWasRead() {
    PhoneBook source;
    fill(source, {{"1", "a", "b"}, {"2", "c", "d"}});
    const QByteArray bytes = source.toBytes();
    // Cut the file inside the record of cell (2, 2): cells before it stay, it and later ones not.
    const QByteArray marker = QByteArray("TPF0\x0BTGridCellIO") + QByteArray(1, '\0') +
                              "\x03" "Col" "\x02\x02" "\x03" "Row" "\x02\x02";
    const qsizetype cellStart = bytes.indexOf(marker);
    QVERIFY(cellStart > 0);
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
    // Every cut of the file: no crash, and a cut at a record boundary reads as complete.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        PhoneBook book;
        book.loadBytes(bytes.left(cut));
        QVERIFY(book.colCount() >= 4 && book.rowCount() >= 1);
    }
}

void TestPhoneBook::findInGrid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Rows: 1 "111" Anna Pécs; 2 "222" Béla Győr; 3 "111" Cili Eger; 4 "Anna" Dóra Szeged; 5 "" Üres Vác;
    // 6 "444" with neither name nor address (an automatic row)
    QTest::newRow("number") << "222" << 1 << 2 << "Béla" << "Győr";
    QTest::newRow("unknown number") << "333" << -1 << -1 << ""
                                    << "";
    QTest::newRow("known, nothing beside it") << "444" << 1 << 6 << ""
                                              << "";
    QTest::newRow("twice: top-most") << "111" << 1 << 1 << "Anna" << "Pécs";
    QTest::newRow("number column first") << "anna" << 1 << 4 << "Dóra" << "Szeged";
    QTest::newRow("only a name") << "béla" << 2 << 2 << "Győr" << "";
    QTest::newRow("only an address") << "EGER" << 3 << 3 << "" << "";
    QTest::newRow("accented case") << "ÜRES" << 2 << 5 << "Vác" << "";
    QTest::newRow("whole cell only") << "11" << -1 << -1 << "" << "";
    QTest::newRow("empty matches nothing") << "" << -1 << -1 << "" << "";
    QTest::newRow("header not searched") << "Telefonszám" << -1 << -1 << "" << "";
}

void TestPhoneBook::findInGrid() {
    QFETCH(QString, text);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, address);
    PhoneBook book;
    fill(book, {{"111", "Anna", "Pécs"},
                {"222", "Béla", "Győr"},
                {"111", "Cili", "Eger"},
                {"Anna", "Dóra", "Szeged"},
                {"x", "Üres", "Vác"},
                {"444"}});
    book.setCell(1, 5, QString());
    const GridHit hit = book.FindInGrid(text);
    QCOMPARE(hit, (GridHit{col >= 0, col, row}));
    QCOMPARE(FindInGrid(book.grid(), text), hit); // the plain scan agrees
    // The look-up every caller uses: a hit is found even when the cells beside it are
    // empty (no automatic row for it); no hit is nothing, not an empty pair.
    const std::optional<NameAddress> entry = book.entryFor(text);
    QCOMPARE(entry.has_value(), col >= 0);
    if (entry) QCOMPARE(*entry, (NameAddress{name, address}));
}

void TestPhoneBook::indexMatchesScan() {
    // Edits, automatic rows and hidden rows and columns in random order: the index must
    // give the scan's answer after every step.
    QRandomGenerator rng(20240517);
    PhoneBook book;
    const QStringList words = {"1", "2", "3", "Ábel", "ábel", "ÁBEL", "x", "y", "ő", "Ő"};
    auto any = [&] { return words[rng.bounded(int(words.size()))]; };
    for (int step = 0; step < 3000; ++step) {
        const int op = rng.bounded(10);
        if (op < 3) {
            book.insertNumberAtTop(any());
        } else if (op < 8) {
            book.setCell(1 + rng.bounded(3), 1 + rng.bounded(book.rowCount() - 1), rng.bounded(4) ? any() : QString());
        } else if (op == 8) {
            book.setRowHidden(1 + rng.bounded(book.rowCount() - 1), rng.bounded(2));
        } else {
            book.setColHidden(1 + rng.bounded(3), rng.bounded(4) == 0);
        }
        const QString q = any();
        QCOMPARE(book.FindInGrid(q), FindInGrid(book.grid(), q));
    }
}

void TestPhoneBook::automaticRows() {
    PhoneBook book;
    QSignalSpy use(&book, &PhoneBook::aboutToUse);
    QVERIFY(book.insertNumberAtTop(QStringLiteral("301")));
    QVERIFY(book.TBookChanged());
    QVERIFY(book.insertNumberAtTop(QStringLiteral("302")));
    QCOMPARE(book.rowCount(), 4);
    QCOMPARE(book.cell(1, 1), QStringLiteral("302"));
    QCOMPARE(book.cell(1, 2), QStringLiteral("301"));
    QCOMPARE(book.cell(1, 3), QString()); // the design row moved down
    QCOMPARE(book.FindInGrid(QStringLiteral("301")), (GridHit{true, 1, 2}));
    QCOMPARE(use.count(), 2); // an open editor commits before each row
    QVERIFY(!book.insertNumberAtTop(QString()));
    QCOMPARE(book.rowCount(), 4);
    book.setTBookChanged(false);
    QVERIFY(!book.setCell(1, 1, QStringLiteral("302"))); // no change, no flag
    QVERIFY(!book.TBookChanged());
    QVERIFY(book.setCell(2, 1, QStringLiteral("Név")));
    QVERIFY(book.TBookChanged());
}

void TestPhoneBook::fullBookRefusesRows() {
    PhoneBook book;
    QVERIFY(book.loadBytes(gridRecord(4, PhoneBook::MaxRows - 1, "", "")).complete);
    QVERIFY(!book.takeFullNotice());
    QVERIFY(book.insertNumberAtTop(QStringLiteral("last")));
    QCOMPARE(book.rowCount(), PhoneBook::MaxRows);
    QVERIFY(!book.insertNumberAtTop(QStringLiteral("one more")));
    QVERIFY(!book.insertNumberAtTop(QStringLiteral("and more")));
    QCOMPARE(book.rowCount(), PhoneBook::MaxRows);
    QVERIFY(book.takeFullNotice());
    QVERIFY(!book.takeFullNotice()); // said once
    QCOMPARE(book.FindInGrid(QStringLiteral("LAST")), (GridHit{true, 1, 1}));
    PhoneBook back;
    QVERIFY(back.loadBytes(book.toBytes()).complete);
    QCOMPARE(back.rowCount(), PhoneBook::MaxRows);
}

void TestPhoneBook::propagation() {
    PhoneBook book;
    fill(book, {{"111", "Felső", "A"}, {"222", "Béla", "B"}, {"111", "Alsó", "C"}, {"x", "Senki", "D"}});
    book.setCell(1, 4, QString()); // an empty number never matches
    FakeCalls calls({"111", "333", "", "222", "ISMERETLEN"});
    book.setTBookChanged(false);
    QCOMPARE(book.propagateToCallList(calls), 0); // nothing changed since the page was shown
    QCOMPARE(calls.names, QStringList({"old", "old", "old", "old", "old"}));
    book.setTBookChanged(true);
    QCOMPARE(book.propagateToCallList(calls), 2);
    QCOMPARE(calls.names, QStringList({"Alsó", "old", "old", "Béla", "old"})); // the lower row wins
    QCOMPARE(calls.addresses, QStringList({"C", "old", "old", "B", "old"}));
    QVERIFY(book.TBookChanged()); // cleared only when the page is shown again
    // The look-up still gives the upper row.
    QCOMPARE(book.entryFor(QStringLiteral("111")).value_or(NameAddress{}).name, QStringLiteral("Felső"));
    const auto map = book.numberToNameAddress();
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.value(matchKey(QStringLiteral("111"))).name, QStringLiteral("Alsó"));
}

void TestPhoneBook::propagationBreathesAndStops() {
    PhoneBook book;
    fill(book, {{"5", "Öt", ""}});
    FakeCalls calls(QStringList(20000, QStringLiteral("5")));
    // The clock moves a fifth of a pause interval at each look: the update pauses now
    // and then, never at every chance, and the test waits for no time to pass.
    Pacer::setClock([] {
        static qint64 t = 0;
        return t += Pacer::kIntervalMs / 5;
    });
    const auto restoreClock = qScopeGuard([] { Pacer::setClock({}); });
    int breaths = 0;
    const int updated = book.propagateToCallList(calls, [&] { return ++breaths < 2; });
    QCOMPARE(breaths, 2);
    QVERIFY(updated > 0 && updated < 20000);
}

void TestPhoneBook::fileLocations() {
    // No folder on a fresh computer: the program's own settings folder, never the drive root.
    const QString own = PhoneBook::bookFilePath(QString());
    QCOMPARE(own, QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).absoluteFilePath(QStringLiteral("ZEMKO/Tbook.bin")));
    QVERIFY(QFileInfo(own).dir().exists());
    QTemporaryDir dir;
    drevan::paths::setDriveRoot(u'C', dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Drevan/Sys"));
    QCOMPARE(PhoneBook::bookFilePath(QStringLiteral("C:\\drevan\\SYS\\")), dir.path() + "/Drevan/Sys/Tbook.bin");
    QCOMPARE(PhoneBook::bookFilePath(QStringLiteral("C:\\Drevan\\Sys")), dir.path() + "/Drevan/Sys/Tbook.bin");
    drevan::paths::setDriveRoot(u'C', QString());
}

void TestPhoneBook::loadMissingAndSave() {
    QTemporaryDir dir;
    PhoneBook book;
    const BookLoadResult r = book.load(dir.path());
    QVERIFY(!r.fileExisted);
    QCOMPARE(book.rowCount(), 2); // the design state, silently
    book.insertNumberAtTop(QStringLiteral("06 1 234"));
    QVERIFY(book.save(dir.path()));
    const QString file = dir.filePath(QStringLiteral("Tbook.bin"));
    QCOMPARE(readAll(file), book.toBytes());
    QVERIFY(!QFile::exists(file + ".bak"));
    PhoneBook again;
    QVERIFY(again.load(dir.path()).complete);
    QCOMPARE(again.cell(1, 1), QStringLiteral("06 1 234"));
    // The empty folder: the settings folder, for load and save alike.
    QVERIFY(again.save(QString()));
    PhoneBook third;
    QVERIFY(third.load(QString()).complete);
    QCOMPARE(third.cell(1, 1), QStringLiteral("06 1 234"));
}

void TestPhoneBook::saveIsAtomicAndKeepsBackups() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tbook.bin"));
    // A damaged file loads partly; the save keeps the old one as .bak first.
    PhoneBook source;
    fill(source, {{"1"}, {"2"}});
    const QByteArray damaged = source.toBytes().chopped(7);
    QVERIFY(writeAll(file, damaged));
    PhoneBook book;
    const BookLoadResult r = book.load(dir.path());
    QVERIFY(r.fileExisted && !r.complete);
    QVERIFY(book.save(dir.path()));
    QCOMPARE(readAll(file + ".bak"), damaged);
    QCOMPARE(readAll(file), book.toBytes());
    // Saving again over the file just written needs no new copy.
    QVERIFY(QFile::remove(file + ".bak"));
    QVERIFY(book.save(dir.path()));
    QVERIFY(!QFile::exists(file + ".bak"));
    // Another folder's book (the active path set changed) is kept too before it is replaced.
    QTemporaryDir other;
    const QString otherFile = other.filePath(QStringLiteral("Tbook.bin"));
    QVERIFY(writeAll(otherFile, source.toBytes()));
    QVERIFY(book.save(other.path()));
    QCOMPARE(readAll(otherFile + ".bak"), source.toBytes());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Tbook.bin"})); // no temporaries
}

void TestPhoneBook::saveFailureKeepsOldFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tbook.bin"));
    PhoneBook old;
    QVERIFY(writeAll(file, old.toBytes()));
    PhoneBook book;
    book.insertNumberAtTop(QStringLiteral("new"));
    auto saveFails = [&](const QString& folder) {
        const drevan::Status saved = book.save(folder);
        return !saved && saved.failure().kind == drevan::AppError::Kind::FileCreate;
    };
    // A folder that does not exist.
    QVERIFY(saveFails(dir.filePath(QStringLiteral("missing"))));
    // The book was not loaded from this file, and the copy of it cannot be made: the
    // file is not replaced.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Tbook.bin.bak/x")));
    QVERIFY(saveFails(dir.path()));
    QCOMPARE(readAll(file), old.toBytes());
    QVERIFY(QDir(dir.filePath(QStringLiteral("Tbook.bin.bak"))).removeRecursively());
    // A folder the user may not write to.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable = QFileInfo(dir.path()).isWritable();
    const bool failed = !writable && saveFails(dir.path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (writable) QSKIP("running with rights that ignore folder permissions");
    QVERIFY(failed);
    QCOMPARE(readAll(file), old.toBytes());
}

void TestPhoneBook::model() {
    PhoneBook book;
    PhoneBookModel model(&book);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Telefonszám"));
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Kiss")));
    QVERIFY(book.TBookChanged());
    QCOMPARE(book.cell(2, 1), QStringLiteral("Kiss"));
    // Automatic rows reach views in one insertion; until then model rows keep their grid rows.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 100; ++i) book.insertNumberAtTop(QString::number(i));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Kiss"));
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("Pécs")));
    QCOMPARE(book.cell(3, 101), QStringLiteral("Pécs"));
    QTRY_COMPARE(model.rowCount(), 101);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("99"));
    QCOMPARE(model.index(100, 2).data().toString(), QStringLiteral("Pécs"));
    // A load resets the model.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    book.loadBytes(PhoneBook().toBytes());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestPhoneBook)
#include "tst_phonebook.moc"

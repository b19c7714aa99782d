// Lost calls: lost.csv decoding, delimiter choice, field splitting, the load into the
// grid, the sort, and the rows the server reports.
#include "book/BookModels.h"
#include "book/LostCalls.h"
#include "book/LostCsv.h"
#include "book/PhoneBook.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace drevan::book;

namespace {
// Returns true only if the file opened and every byte was written; a short write counts as
// failure.
bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The data rows of the grid, columns 1 to the last, as lists.
QList<QStringList> rowsOf(const LostCalls& lost) {
    QList<QStringList> out;
    // Row 0 holds the headers and column 0 is skipped, so one loaded line gives a one-element
    // list; cell takes the column first, then the row.
    for (int r = 1; r < lost.rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < lost.colCount(); ++c)
            row << lost.cell(c, r);
        out << row;
    }
    return out;
}

// Appends empty strings up to n, six by default to match the data columns, so a row built from a
// short line can be compared; longer lists come back unchanged.
QStringList padded(QStringList fields, int n = 6) {
    while (fields.size() < n)
        fields << QString();
    return fields;
}
} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows that its
// partner of the same name reads with QFETCH, one run per row.
class TestLostCalls : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void delimiter_data();
    void delimiter();
    void fields_data();
    void fields();
    void lines_data();
    void lines();
    void encodings_data();
    void encodings();
    void loadReplacesRows();
    void wideLineAddsColumns();
    void errorsAreSilentAndSortStillRuns_data();
    void errorsAreSilentAndSortStillRuns();
    void sortByDate();
    void sortOtherColumns();
    void reportedRows();
    void model();
    void linesPastTheCapAreCounted_data();
    void linesPastTheCapAreCounted();
    void linesPastTheCapAreTold();
};

void TestLostCalls::delimiter_data() {
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("delimiter"); // empty: none
    QTest::newRow("semicolons") << "a;b;c"
                                << "d;e;f"
                                << ";";
    // Comma and semicolon each appear once in both lines, so the tie goes to the comma as the
    // earlier candidate.
    QTest::newRow("each once: earlier wins") << "a,b;c"
                                             << "d;e,f"
                                             << ",";
    QTest::newRow("none at all") << "abc"
                                 << "def"
                                 << "";
    QTest::newRow("highest equal count") << "a;b;c,d"
                                         << "e;f;g,h"
                                         << ";";
    // The ";;" pair scores nothing, leaving the comma at one in each line.
    QTest::newRow("doubled char does not count") << "a;;b,c"
                                                 << "d;;e,f"
                                                 << ",";
    // The run ";;;" counts once, tying the bar at one per line; the semicolon wins as the earlier
    // candidate.
    QTest::newRow("odd run counts once") << "a;;;b|c"
                                         << "d;e|f"
                                         << ";";
    // Only doubled runs exist, so no first-pass count matches; counting them plainly gives two
    // semicolons in each line.
    QTest::newRow("second pass on plain counts") << "a;;b"
                                                 << "c;;d"
                                                 << ";";
    // No count is equal in both lines (bar 3 and 0, semicolon 2 and 1), so the highest count in
    // either line, the bar's 3, decides.
    QTest::newRow("fallback: highest in either line") << "a|b|c|d;e;f"
                                                      << "g;h"
                                                      << "|";
    QTest::newRow("fallback tie: earlier") << "a#b"
                                           << "c@d"
                                           << "#";
    // The empty second line matches nothing, so the fallback takes the semicolon from its two in
    // the first line.
    QTest::newRow("one line file") << "2024.01.02;10:00;123"
                                   << ""
                                   << ";";
    QTest::newRow("tab") << "a\tb\tc"
                         << "d\te\tf"
                         << "\t";
    // The rule knows nothing of dates: two hyphens per line beat one TAB.
    QTest::newRow("hyphens of a date beat a tab") << "2024-01-02\t1"
                                                  << "2024-01-03\t2"
                                                  << "-";
    QTest::newRow("ampersand last candidate") << "a&b"
                                              << "c&d"
                                              << "&";
}

void TestLostCalls::delimiter() {
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(QString, delimiter);
    const auto d = lostcsv::detectDelimiter(line1, line2);
    // No delimiter arrives as an empty optional and is compared as the empty string.
    QCOMPARE(d ? QString(*d) : QString(), delimiter);
}

// Quotes group text across delimiters; a doubled quote yields one quote inside or outside quotes;
// text after a closing quote joins the field; a quote ending the last field is dropped while one
// ending an inner field stays; a vertical tab becomes CR LF.
void TestLostCalls::fields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << "a;b;c"
                           << ";" << QStringList{"a", "b", "c"};
    QTest::newRow("quoted delimiter") << "\"x;y\";z"
                                      << ";" << QStringList{"x;y", "z"};
    QTest::newRow("doubled quotes in quotes") << "\"say \"\"hi\"\"\";z"
                                              << ";" << QStringList{"say \"hi\"", "z"};
    QTest::newRow("doubled quotes unquoted") << "a\"\"b;z"
                                             << ";" << QStringList{"a\"b", "z"};
    QTest::newRow("quoted last field") << "a;\"b;c\""
                                       << ";" << QStringList{"a", "b;c"};
    QTest::newRow("last field loses quotes") << "a;b\""
                                             << ";" << QStringList{"a", "b"};
    QTest::newRow("inner field keeps a quote") << "a\";b"
                                               << ";" << QStringList{"a\"", "b"};
    QTest::newRow("text after closing quote kept") << "\"ab\"cd;e"
                                                   << ";" << QStringList{"abcd", "e"};
    QTest::newRow("unterminated quote runs to the end") << "\"ab;cd"
                                                        << ";" << QStringList{"ab;cd"};
    QTest::newRow("empty fields") << ";;"
                                  << ";" << QStringList{"", "", ""};
    QTest::newRow("trailing delimiter") << "a;"
                                        << ";" << QStringList{"a", ""};
    // An empty line still yields one field, as does a line of just two quotes.
    QTest::newRow("empty line") << ""
                                << ";" << QStringList{""};
    QTest::newRow("vertical tab") << "a\vb;c"
                                  << ";" << QStringList{"a\r\nb", "c"};
    QTest::newRow("no delimiter") << "a;b"
                                  << "" << QStringList{"a;b"};
    QTest::newRow("only quotes") << "\"\""
                                 << ";" << QStringList{""};
}

void TestLostCalls::fields() {
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, expected);
    // The empty column value means no delimiter and reaches splitFields as nullopt.
    const std::optional<QChar> d = delimiter.isEmpty() ? std::nullopt : std::optional<QChar>(delimiter[0]);
    QCOMPARE(lostcsv::splitFields(line, d), expected);
}

// CR, LF and CRLF each end a line, so "a\r\n\nb" gives a, an empty line and b; a break at the very
// end opens no further line.
void TestLostCalls::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("lf") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("cr") << "a\rb\r" << QStringList{"a", "b"};
    QTest::newRow("mixed and empty") << "a\r\n\nb\r\rc" << QStringList{"a", "", "b", "", "c"};
    QTest::newRow("final break starts no line") << "a\n" << QStringList{"a"};
    QTest::newRow("only a break") << "\n" << QStringList{""};
}

void TestLostCalls::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(lostcsv::splitLines(text), expected);
}

// With a cap of three, splitLines keeps the first three lines and counts the rest: "a\nb\nc\r\rd"
// keeps a, b and c and counts two, the empty line between the CRs and d.
void TestLostCalls::linesPastTheCapAreCounted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<qsizetype>("dropped");
    QTest::newRow("under the cap") << "a\nb\n" << QStringList{"a", "b"} << qsizetype(0);
    QTest::newRow("at the cap") << "a\nb\nc" << QStringList{"a", "b", "c"} << qsizetype(0);
    QTest::newRow("past it, final break") << "a\r\nb\r\nc\r\nd\r\ne\r\n"
                                          << QStringList{"a", "b", "c"} << qsizetype(2);
    QTest::newRow("past it, no final break") << "a\nb\nc\r\rd" << QStringList{"a", "b", "c"} << qsizetype(2);
}

void TestLostCalls::linesPastTheCapAreCounted() {
    QFETCH(QString, text);
    QFETCH(QStringList, kept);
    QFETCH(qsizetype, dropped);
    // Starting at -1 shows that splitLines writes the count even when it is zero.
    qsizetype counted = -1;
    QCOMPARE(lostcsv::splitLines(text, 3, &counted), kept);
    QCOMPARE(counted, dropped);
}

// The recorder appends: the lines past the cap are the newest calls, and the user hears
// of them.
void TestLostCalls::linesPastTheCapAreTold() {
    QByteArray bytes;
    // Each line is seven bytes and eight are reserved per line, so the buffer does not regrow
    // while it is filled.
    bytes.reserve((lostcsv::MaxLines + 3) * 8);
    for (qsizetype i = 0; i < lostcsv::MaxLines + 3; ++i)
        bytes += "1;2;3\r\n";
    LostCalls lost;
    QStringList told;
    // The lambda captures told by reference; both objects share a thread, so the signal arrives
    // inside loadBytes and told is filled before the checks.
    connect(&lost, &LostCalls::linesDropped, this, [&](const QString& text) { told << text; });
    const LostLoadResult r = lost.loadBytes(bytes);
    QVERIFY(r.loaded);
    QCOMPARE(r.droppedLines, qsizetype(3));
    // One header row plus MaxLines data rows; the file's last three lines are not in the grid.
    QCOMPARE(lost.grid().rowCount(), 1 + int(lostcsv::MaxLines));
    QCOMPARE(told.size(), 1);
    // The single message carries the dropped count; QVERIFY2 prints its text if the check fails.
    QVERIFY2(told.first().contains(QLatin1String(" 3 sor")), qPrintable(told.first()));
}

// The same six-field line arrives as UTF-8, UTF-16LE and UTF-16BE, each behind its byte order
// mark, and as unmarked single-byte code page bytes; each form must load to identical cells,
// accented letters included.
void TestLostCalls::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("2024. 01. 02.;10:00;+36 1;Kovács Ödön;Győr;2");
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFE") + QByteArray(le.encode(text));
    QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF") + QByteArray(be.encode(text));
    // The literal is split where the letter after an escape would be read as a further hex digit.
    QTest::newRow("code page") << QByteArray("2024. 01. 02.;10:00;+36 1;Kov\xE1"
                                             "cs \xD6"
                                             "d\xF6n;Gy\xF5r;2");
}

void TestLostCalls::encodings() {
    QFETCH(QByteArray, bytes);
    LostCalls lost;
    QVERIFY(lost.loadBytes(bytes).loaded);
    QCOMPARE(rowsOf(lost),
             (QList<QStringList>{{"2024. 01. 02.", "10:00", "+36 1", "Kovács Ödön", "Győr", "2"}}));
}

void TestLostCalls::loadReplacesRows() {
    LostCalls lost;
    // Four lines give five grid rows, the header included.
    QVERIFY(lost.loadBytes("1;a\n2;b\n3;c\n4;d\n").loaded);
    QCOMPARE(lost.rowCount(), 5);
    // Fewer lines: exactly as many data rows as lines; a short line clears the rest of its row.
    lost.insertReported("x", "y", "z", "9", nullptr);
    QVERIFY(lost.loadBytes("5;e;f;g;h;i\n6").loaded);
    // The first line's six fields fill every data column; the lone "6" leaves five empty cells, as
    // padded builds.
    QCOMPARE(rowsOf(lost), (QList<QStringList>{{"5", "e", "f", "g", "h", "i"}, padded({"6"})}));
    QCOMPARE(lost.cell(1, 0), QStringLiteral("Dátum"));
}

void TestLostCalls::wideLineAddsColumns() {
    LostCalls lost;
    QVERIFY(lost.loadBytes("1;2;3;4;5;6;7;8\n1;2").loaded);
    // Eight fields need grid columns 1 to 8, nine with column 0; the shorter row is empty in the
    // new column and the header of column 6 stays.
    QCOMPARE(lost.colCount(), 9);
    QCOMPARE(lost.cell(8, 1), QStringLiteral("8"));
    QCOMPARE(lost.cell(8, 2), QString());
    QCOMPARE(lost.cell(6, 0), QStringLiteral("Vonal"));
    // A single enormous line: bounded by the field limit.
    QVERIFY(lost.loadBytes(QByteArray(5000000, ';')).loaded);
    QCOMPARE(lost.colCount(), lostcsv::MaxFields + 1);
    QCOMPARE(lost.rowCount(), 2);
}

void TestLostCalls::errorsAreSilentAndSortStillRuns_data() {
    // "empty" passes an empty folder, "missing" a folder with no lost.csv, and "file" a folder
    // where content is written as lost.csv.
    QTest::addColumn<QString>("folderKind"); // "empty", "missing", "file"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("no folder") << "empty" << QByteArray() << false;
    QTest::newRow("no file") << "missing" << QByteArray() << false;
    QTest::newRow("empty file") << "file" << QByteArray() << false;
    // A file holding only a UTF-8 byte order mark counts as not loaded, like an empty one.
    QTest::newRow("bom only") << "file" << QByteArray("\xEF\xBB\xBF") << false;
    QTest::newRow("good file") << "file" << QByteArray("2023.05.01;1:00;9\n2024.06.01;2:00;8\n") << true;
}

void TestLostCalls::errorsAreSilentAndSortStillRuns() {
    QFETCH(QString, folderKind);
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    LostCalls lost;
    // Old content in ascending order, as a header click would leave it.
    QVERIFY(lost.loadBytes("2020.01.01;;1\n2022.01.01;;2\n2021.01.01;;3").loaded);
    // Ascending order is set so the checks can tell whether the load click sorted again.
    lost.sortByColumn(LostCalls::DateColumn, Qt::AscendingOrder);
    if (folderKind == "file") QVERIFY(writeAll(dir.filePath("lost.csv"), content));
    const QString folder = folderKind == "empty" ? QString() : dir.path();
    const LostLoadResult r = lost.Button_LoadLostCallsClick(folder);
    QCOMPARE(r.loaded, loaded);
    if (folderKind == "empty") QVERIFY(r.path.isEmpty()); // never "\lost.csv" at the drive root
    QCOMPARE(lost.sortColumn(), int(LostCalls::DateColumn));
    // Whatever the outcome, the click leaves the grid sorted by date, descending.
    QCOMPARE(lost.sortOrder(), Qt::DescendingOrder);
    if (loaded) {
        QCOMPARE(lost.rowCount(), 3);
        // The 2024.06.01 line sorts first, so its third field, 8, is in row 1.
        QCOMPARE(lost.cell(3, 1), QStringLiteral("8"));
    } else {
        // On failure the three old rows stay, four with the header, now in descending date order.
        QCOMPARE(lost.rowCount(), 4);
        QCOMPARE(lost.cell(1, 1), QStringLiteral("2022.01.01"));
        QCOMPARE(lost.cell(1, 3), QStringLiteral("2020.01.01"));
    }
}

void TestLostCalls::sortByDate() {
    LostCalls lost;
    // Dates are read with or without spaces and leading zeros; "tegnap" and the nonexistent
    // February 30 cannot be read.
    QVERIFY(lost.loadBytes("2024. 01. 02.;9:00;a\n"
                           "tegnap;9:00;b\n"
                           "2024.1.2;10:30;c\n"
                           "2023. 12. 31.;23:59;d\n"
                           "2024. 02. 30.;1:00;e\n" // does not exist: unreadable
                           "2024. 01. 02.;9:00;f\n"
                           "2024. 01. 10.;0:00;g\n")
                .loaded);
    lost.sortByColumn(LostCalls::DateColumn, Qt::DescendingOrder);
    QStringList order;
    for (int r = 1; r < lost.rowCount(); ++r)
        order << lost.cell(3, r);
    // Descending: g (Jan 10), c (Jan 2, 10:30), then a and f at the same moment in load order, d
    // from 2023, and last the unreadable rows, b before e.
    QCOMPARE(order, QStringList({"g", "c", "a", "f", "d", "b", "e"}));
    lost.sortByColumn(LostCalls::DateColumn, Qt::AscendingOrder);
    order.clear();
    for (int r = 1; r < lost.rowCount(); ++r)
        order << lost.cell(3, r);
    // Ascending puts the unreadable rows first, e before b, so in both directions that pair
    // follows its text order; a and f keep their order both ways.
    QCOMPARE(order, QStringList({"e", "b", "d", "a", "f", "c", "g"}));
}

void TestLostCalls::sortOtherColumns() {
    LostCalls lost;
    // Five empty fields precede each value, so it lands in the line column, column 6.
    QVERIFY(lost.loadBytes(";;;;;10\n;;;;;9\n;;;;;Vonal 2\n;;;;;100").loaded);
    lost.sortByColumn(LostCalls::LineColumn, Qt::AscendingOrder);
    QStringList order;
    for (int r = 1; r < lost.rowCount(); ++r)
        order << lost.cell(LostCalls::LineColumn, r);
    // Numbers compare as numbers, 9 before 10 before 100, and the non-numeric text follows them.
    QCOMPARE(order, QStringList({"9", "10", "100", "Vonal 2"}));
}

void TestLostCalls::reportedRows() {
    PhoneBook book;
    // Each insert pushes earlier rows down, so each setCell on row 1 writes to the row just
    // inserted; "301" ends in row 1 and "Ismeretlen" in row 2.
    book.insertNumberAtTop(QStringLiteral("Ismeretlen"));
    book.setCell(2, 1, QStringLiteral("Név nélkül"));
    book.insertNumberAtTop(QStringLiteral("301"));
    book.setCell(2, 1, QStringLiteral("Kovács"));
    book.setCell(3, 1, QStringLiteral("Pécs"));
    LostCalls lost;
    QVERIFY(lost.loadBytes("2024.01.01;1:00;1;;;1").loaded);
    // Each reported row goes above the rows before it, newest first and above the loaded line;
    // only 301 gets a name and address from the book, while "Ismeretlen" stays blank though the
    // book names it, as does the unknown 999.
    lost.insertReported("2023.01.01", "2:00", "301", "3", &book);
    lost.insertReported("2023.01.02", "3:00", "Ismeretlen", "4", &book);
    lost.insertReported("2023.01.03", "4:00", "999", "5", &book);
    QCOMPARE(rowsOf(lost), (QList<QStringList>{{"2023.01.03", "4:00", "999", "", "", "5"},
                                               {"2023.01.02", "3:00", "Ismeretlen", "", "", "4"},
                                               {"2023.01.01", "2:00", "301", "Kovács", "Pécs", "3"},
                                               {"2024.01.01", "1:00", "1", "", "", "1"}}));
}

void TestLostCalls::model() {
    LostCalls lost;
    LostCallsModel model(&lost);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model shows data rows and grid columns from 1 on, so model column 0 is the date column
    // and header 1 reads "Idö"; even an empty list shows one row.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Idö"));
    QVERIFY(lost.loadBytes("2024.01.01;1:00;1\n2024.01.03;1:00;3\n2024.01.02;1:00;2").loaded);
    QCOMPARE(model.rowCount(), 3);
    // Sorting model column 0 descending sorts by date, bringing the 2024.01.03 line to the top;
    // its number column, model column 2, holds 3.
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("3"));
    lost.insertReported("d", "t", "n", "l", nullptr);
    // The reported row appears at model row 0 without any reload.
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("n"));
    // The model is read-only: cells carry no editable flag and setData refuses.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 0), "x"));
}

QTEST_GUILESS_MAIN(TestLostCalls)
#include "tst_lostcalls.moc"

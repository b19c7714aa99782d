// The export writers, read back by independent readers: xlrd for the .xls (cells, sheet,
// hidden column, red rows), xlrd and the package XML for the .xlsx, LibreOffice for
// workbooks and documents. The readers are required: a missing one fails the test.
#include "ReadBack.h"
#include "SampleTable.h"
#include "ZipEntries.h"

#include "export/ExportFile.h"
#include "export/FastDeflate.h"
#include "export/RtfWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

using namespace drevan::exporting;
using testsupport::readBack;
using testsupport::strings;

namespace {

// The rows a workbook should hold: the header, then the data rows, columns from `first`.
std::vector<QStringList> expectedRows(const ExportTable& t, int first) {
    // Data cells pass through cappedCellText, so whatever limit the writers apply to long texts is
    // expected here too; header texts are used as they are. With first = 1 and a 9-column table,
    // each entry holds 8 texts. The result has rowCount() + 1 entries, header first, and for an
    // empty table only the header.
    std::vector<QStringList> rows;
    QStringList header;
    for (int c = first; c < t.columnCount(); ++c)
        header << t.column(c).header;
    rows.push_back(header);
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c = first; c < t.columnCount(); ++c)
            cells << cappedCellText(t.cell(r, c));
        rows.push_back(cells);
    }
    return rows;
}

// Two rows of hard texts: accented and non-Latin-1 letters, RTF control characters, markup
// characters, a tab and a newline, an emoji that needs a surrogate pair, empty cells, and cells of
// 40001 and 20000 characters. The first row passes true to addRow; the second uses the default.
SampleTable awkwardTexts() {
    SampleTable t;
    t.addRow({QStringLiteral("Árvíztűrő tükörfúrógép"), QStringLiteral("ÁÉÍÓÖŐÚÜŰ áéíóöőúüű"),
              QStringLiteral("{\\rtf1\\par} \\u337? }{"), QStringLiteral("tab\there"),
              QStringLiteral("line\nbreak"), QStringLiteral("€ „idézet” – ×"), QStringLiteral("Bejövö"),
              QStringLiteral("8"), QStringLiteral("\\\\SRV\\C\\Voicelogs\\ő.wav")},
             true);
    t.addRow({QStringLiteral("emoji 😀 and 中文"), QString(), QStringLiteral("<b>not markup</b>&amp;"),
              QString(40000, QLatin1Char('x')) + QStringLiteral("ő"), QString(20000, QChar(0x0151)),
              QStringLiteral("0"), QStringLiteral("Kimenö"), QStringLiteral("1"), QString()});
    return t;
}

// Returns the written path, or an empty string once saveTable fails and its error is logged.
// Callers check isEmpty, so a failed save stops the test and the log keeps the reason.
QString writeFile(const QTemporaryDir& dir, const QString& name, Format format, const ExportTable& table) {
    const QString path = dir.filePath(name);
    const drevan::Status saved = saveTable(format, table, path);
    if (!saved) qWarning() << saved.error();
    return saved ? path : QString();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Little-endian reads for walking the record stream: bytes 0x34 0x12 give 0x1234, and le32 joins
// two halves, low half first. The caller must keep at + 1 (at + 3 for le32) inside the array.
quint16 le16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}
quint32 le32(const QByteArray& b, qsizetype at) {
    return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16);
}

} // namespace

// Each slot that has a _data companion runs once per row added there, and QFETCH reads that row's
// columns.
class TestExport : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void fileNamesAndQuestion();
    void xlsReadBack_data();
    void xlsReadBack();
    void xlsSharedStringsAndIndex();
    void xlsNeverCutsSilently();
    void xlsxReadBack_data();
    void xlsxReadBack();
    void xlsxPackedAtLevel1();
    void fastDeflateOnlyInsideTheScope_data();
    void fastDeflateOnlyInsideTheScope();
    void rtfText_data();
    void rtfText();
    void libreOfficeOpensEverything();
    void saveReplacesOnlyWhenComplete_data();
    void saveReplacesOnlyWhenComplete();
    void buffersAndFilesAgree();
};

// The date is written as a two-digit year, month and day: 2016-05-23 becomes 16_05_23 and
// 2009-12-01 becomes 09_12_01. A path containing %s must come back unchanged, so the path is
// inserted as text and not read as a pattern. The two sentences of the question are separated by a
// carriage return.
void TestExport::fileNamesAndQuestion() {
    const QDate day(2016, 5, 23);
    QCOMPARE(proposedFileName(Format::Xls, day), QStringLiteral("Drevan híváslista 16_05_23.xls"));
    QCOMPARE(proposedFileName(Format::Doc, day), QStringLiteral("Drevan híváslista 16_05_23.doc"));
    QCOMPARE(proposedFileName(Format::Xlsx, QDate(2009, 12, 1)),
             QStringLiteral("Drevan híváslista 09_12_01.xlsx"));
    QCOMPARE(overwriteQuestion(QStringLiteral("/tmp/a %s.xls")),
             QStringLiteral("A /tmp/a %s.xls már létezik!\rMégis felülírja?"));
}

void TestExport::xlsReadBack_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("calls") << 0;
    QTest::newRow("awkward texts") << 1;
    QTest::newRow("header only") << 2;
    QTest::newRow("thousands of strings in CONTINUE records") << 3;
    QTest::newRow("the first 65535 rows of a longer list") << 4;
}

// kind picks the table: 40 calls, the awkward texts, an empty table, 3000 calls, or
// kXlsMaxDataRows + 10 calls. FirstRows caps every case at kXlsMaxDataRows data rows, so only the
// last kind is shortened, to exactly that many.
void TestExport::xlsReadBack() {
    QFETCH(int, kind);
    SampleTable table = kind == 0   ? generatedCalls(40)
                        : kind == 1 ? awkwardTexts()
                        : kind == 2 ? SampleTable()
                        : kind == 3 ? generatedCalls(3000)
                                    : generatedCalls(int(kXlsMaxDataRows) + 10);
    const FirstRows first(table, kXlsMaxDataRows);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("Drevan híváslista 16_05_23.xls"), Format::Xls, first);
    QVERIFY(!path.isEmpty());

    const QJsonObject got = readBack(QStringLiteral("xls"), {path});
    QVERIFY2(!got.isEmpty(), "xlrd could not read the workbook");
    QCOMPARE(strings(got[QStringLiteral("sheets")]), QStringList{QStringLiteral("Drevan Híváslista")});
    QVERIFY(got[QStringLiteral("selected")].toBool());
    QVERIFY(got[QStringLiteral("grid")].toBool());
    QVERIFY(got[QStringLiteral("allText")].toBool());
    QCOMPARE(got[QStringLiteral("hidden")].toArray(), QJsonArray{8});

    // The read-back rows match table columns from 1 on, so the expectations skip column 0.
    const std::vector<QStringList> expected = expectedRows(first, 1);
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), qsizetype(expected.size()));
    const QJsonArray red = got[QStringLiteral("red")].toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(strings(rows[r]), expected[size_t(r)]);
        // Sheet row 0 is the header and is never red. Sheet row r shows data row r - 1 and is red
        // exactly when that row is marked.
        QCOMPARE(red[r].toBool(), r > 0 && first.rowMarked(r - 1));
    }
    // Widths follow the view: "Cím" (218 px) is wider than "Idő" (65 px).
    const QJsonArray widths = got[QStringLiteral("widths")].toArray();
    QVERIFY(widths[4].toInt() > 2 * widths[1].toInt());
    // left, centre and right (xlrd: 1, 2, 3)
    QCOMPARE(got[QStringLiteral("alignments")].toArray(), (QJsonArray{1, 2, 3}));
}

// What xlrd does not check: no record is longer than the format allows, the strings
// come back from SST and CONTINUE as written, and every EXTSST entry points at the
// start of its string.
void TestExport::xlsSharedStringsAndIndex() {
    // 2500 calls give many distinct texts. The two added cells are each longer than the record
    // limit checked below: 30000 ű must be stored wide, which makes 60000 bytes, and 9000 a's make
    // 9000 bytes. So strings have to be split across records.
    SampleTable table = generatedCalls(2500);
    table.addRow({QString(30000, QChar(0x0171)), QString(9000, QLatin1Char('a'))});
    // The walk below reads records from offset 0, so the value is the bare record stream.
    const auto made = xlsWorkbookStream(table, {});
    QVERIFY2(made, qPrintable(made.ok() ? QString() : made.error()));
    const QByteArray& s = made.value();

    QByteArray sst; // SST body with its CONTINUE bodies, and where each body began
    std::vector<std::pair<qsizetype, qsizetype>> pieces; // (record start in stream, body start in `sst`)
    QByteArray extsst;
    qsizetype pos = 0;
    bool inSst = false;
    // Each record is a 2-byte type, a 2-byte length and a body. A CONTINUE counts toward the SST
    // only right after the SST or another such CONTINUE, because any other record resets inSst.
    while (pos + 4 <= s.size()) {
        const quint16 type = le16(s, pos);
        const quint16 len = le16(s, pos + 2);
        QVERIFY2(len <= 8224, qPrintable(QStringLiteral("record %1 of %2 bytes").arg(type, 0, 16).arg(len)));
        if (type == 0x00FC || (inSst && type == 0x003C)) {
            inSst = true;
            pieces.emplace_back(pos, sst.size());
            sst += s.mid(pos + 4, len);
        } else {
            inSst = false;
        }
        if (type == 0x00FF) extsst = s.mid(pos + 4, len);
        pos += 4 + len;
        if (type == 0x000A && !extsst.isEmpty()) break; // end of the globals
    }
    // More than five pieces means the SST was split at least five times, so the decoding below
    // crosses record boundaries.
    QVERIFY(pieces.size() > 5);

    // Decode the strings, remembering where each one started in the stream.
    auto streamPosOf = [&](qsizetype at) {
        auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                                   [](qsizetype v, const auto& p) { return v < p.second; });
        --it;
        return std::pair{it->first + 4 + (at - it->second), it->first};
    };
    // True when at is the first body byte of a record, where characters resume after a split.
    auto isPieceStart = [&](qsizetype at) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const auto& p) { return p.second == at; });
    };
    // The SST body opens with two 4-byte counts, so the unique count sits at offset 4 and the
    // first string at offset 8.
    const quint32 unique = le32(sst, 4);
    qsizetype at = 8;
    std::vector<QString> decoded;
    std::vector<std::pair<qsizetype, qsizetype>> starts;
    for (quint32 i = 0; i < unique; ++i) {
        starts.push_back(streamPosOf(at));
        // Each string starts with a 16-bit character count and a flag byte. Only the flag's low
        // bit is read, and it selects 2-byte characters.
        const quint16 cch = le16(sst, at);
        bool wide = sst[at + 2] & 1;
        at += 3;
        QString text;
        // With no character read yet, a piece start does not count as a continuation. So the
        // decoder expects a string's first character in the same record as its header. Mid-string,
        // the width may change at a boundary, for example from wide to one byte per character.
        while (text.size() < cch) {
            if (isPieceStart(at) && text.size() > 0) wide = sst[at++] & 1; // a CONTINUE repeats the flags
            if (wide) {
                text += QChar(le16(sst, at));
                at += 2;
            } else {
                text += QChar(quint8(sst[at++]));
            }
        }
        decoded.push_back(text);
    }
    // Exactly unique strings must use up every byte. A leftover or an overrun means the counts,
    // widths or split points disagree.
    QCOMPARE(at, sst.size());
    QVERIFY(std::find(decoded.begin(), decoded.end(), QString(30000, QChar(0x0171))) != decoded.end());
    QVERIFY(std::find(decoded.begin(), decoded.end(), QString(9000, QLatin1Char('a'))) != decoded.end());
    QVERIFY(std::find(decoded.begin(), decoded.end(), QStringLiteral("Győr, Árpád út 17.")) != decoded.end());

    // The EXTSST body is a 2-byte strings-per-bucket count, then one 8-byte entry per bucket: a
    // 4-byte stream offset, a 2-byte offset within the record, and 2 bytes that are not checked.
    // Example: 100 unique strings at 8 per bucket need (100 + 7) / 8 = 13 entries.
    const quint16 perBucket = le16(extsst, 0);
    QVERIFY(perBucket >= 8);
    const qsizetype buckets = (extsst.size() - 2) / 8;
    QCOMPARE(buckets, qsizetype((unique + perBucket - 1) / perBucket));
    for (qsizetype k = 0; k < buckets; ++k) {
        // Bucket k begins with string k * perBucket. Its stream offset, and its distance from the
        // start of its record, must both match where the decoder found it.
        const auto [streamPos, recordStart] = starts[size_t(k * perBucket)];
        QCOMPARE(qsizetype(le32(extsst, 2 + 8 * k)), streamPos);
        QCOMPARE(qsizetype(le16(extsst, 2 + 8 * k + 4)), streamPos - recordStart);
    }
}

// One row over kXlsMaxDataRows must make writeXls fail, name the limit in its message and leave
// the device empty rather than hold a shortened workbook. The FirstRows view of the same table
// then writes.
void TestExport::xlsNeverCutsSilently() {
    const SampleTable table = generatedCalls(int(kXlsMaxDataRows) + 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const drevan::Status tooMany = writeXls(table, buffer);
    QVERIFY(!tooMany);
    QVERIFY2(tooMany.error().contains(QString::number(kXlsMaxDataRows)), qPrintable(tooMany.error()));
    QCOMPARE(buffer.size(), qint64(0));
    QVERIFY(writeXls(FirstRows(table, kXlsMaxDataRows), buffer));
    QVERIFY(buffer.size() > 0);
}

void TestExport::xlsxReadBack_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("calls") << 0;
    QTest::newRow("awkward texts") << 1;
    QTest::newRow("header only") << 2;
    QTest::newRow("calls, equal texts sharing a key") << 3;
}

// Kind 3 uses the same 300 calls as kind 0 but calls shareKeys first, and every cell's text must
// still come back.
void TestExport::xlsxReadBack() {
    QFETCH(int, kind);
    SampleTable table = kind == 0 || kind == 3 ? generatedCalls(300)
                        : kind == 1            ? awkwardTexts()
                                               : SampleTable();
    if (kind == 3) table.shareKeys();
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("Drevan híváslista.xlsx"), Format::Xlsx, table);
    QVERIFY(!path.isEmpty());
    const QJsonObject got = readBack(QStringLiteral("xlsx"), {path});
    QVERIFY2(!got.isEmpty(), "the workbook could not be read");
    QCOMPARE(strings(got[QStringLiteral("sheets")]), QStringList{QStringLiteral("Drevan Híváslista")});
    QVERIFY(got[QStringLiteral("selected")].toBool());
    QCOMPARE(got[QStringLiteral("hidden")].toArray(), QJsonArray{8});
    const std::vector<QStringList> expected = expectedRows(table, 1);
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), qsizetype(expected.size()));
    const QJsonArray red = got[QStringLiteral("red")].toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(strings(rows[r]), expected[size_t(r)]);
        QCOMPARE(red[r].toBool(), r > 0 && table.rowMarked(r - 1));
    }
}

// The library offers no deflate setting: the writer's wrapper of minizip's entry point
// must reach every part of the workbook, and end with the writer.
void TestExport::xlsxPackedAtLevel1() {
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("Drevan híváslista.xlsx"), Format::Xlsx, generatedCalls(200));
    QVERIFY(!path.isEmpty());
    const std::vector<testsupport::ZipEntry> entries = testsupport::zipEntries(path);
    QVERIFY(entries.size() >= 5);
    bool sheet = false;
    for (const testsupport::ZipEntry& e : entries) {
        QVERIFY2(
            testsupport::deflatedAtLevel1(e),
            qPrintable(QStringLiteral("%1: method %2, flags %3").arg(e.name).arg(e.method).arg(e.flags)));
        sheet = sheet || e.name == QLatin1String("xl/worksheets/sheet1.xml");
    }
    QVERIFY(sheet);
    // After the save returns, no scope is alive on this thread, so a default request passes
    // through unchanged.
    QCOMPARE(deflateLevelFor(-1), -1);
}

// In the rows, a scope on the same thread turns requests of -1, 6 and 9 into 1 and leaves 0
// (stored) at 0. With no scope, or on another thread, the request comes back unchanged.
void TestExport::fastDeflateOnlyInsideTheScope_data() {
    QTest::addColumn<int>("scopes");     // alive on the test's thread
    QTest::addColumn<bool>("elsewhere"); // asked on another thread
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("level");
    QTest::newRow("no scope, default") << 0 << false << -1 << -1;
    QTest::newRow("no scope, best") << 0 << false << 9 << 9;
    QTest::newRow("scope, default") << 1 << false << -1 << 1;
    QTest::newRow("scope, best") << 1 << false << 9 << 1;
    QTest::newRow("scope, stored") << 1 << false << 0 << 0;
    QTest::newRow("nested scopes") << 2 << false << 6 << 1;
    QTest::newRow("another thread") << 1 << true << -1 << -1;
}

// The scopes are held in unique_ptrs so that one can end while another remains. got starts at
// -100, which no row expects, so an unassigned result fails. join returns before got is read, so
// the thread's write is seen.
void TestExport::fastDeflateOnlyInsideTheScope() {
    QFETCH(int, scopes);
    QFETCH(bool, elsewhere);
    QFETCH(int, requested);
    QFETCH(int, level);
    {
        std::vector<std::unique_ptr<FastDeflateScope>> alive;
        for (int i = 0; i < scopes; ++i)
            alive.push_back(std::make_unique<FastDeflateScope>());
        int got = -100;
        if (elsewhere)
            std::thread([&] { got = deflateLevelFor(requested); }).join();
        else
            got = deflateLevelFor(requested);
        QCOMPARE(got, level);
        if (scopes > 1) {
            alive.pop_back();
            QCOMPARE(deflateLevelFor(requested), level); // the outer scope still holds
        }
    }
    // Every scope has ended here, so the request must come back unchanged.
    QCOMPARE(deflateLevelFor(requested), requested);
}

void TestExport::rtfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("plain") << QStringLiteral("Kovács 12") << QByteArray("Kov\\u225\\'e1cs 12");
    QTest::newRow("markup characters") << QStringLiteral("{\\par}") << QByteArray("\\{\\\\par\\}");
    QTest::newRow("letters outside Latin-1") << QStringLiteral("őű") << QByteArray("\\u337\\'f5\\u369\\'fb");
    QTest::newRow("no 8-bit fallback") << QStringLiteral("中") << QByteArray("\\u20013?");
    QTest::newRow("above 32767 as negative") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
    QTest::newRow("surrogate pair") << QStringLiteral("😀") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("controls") << QStringLiteral("a\tb\nc\rd\x01") << QByteArray("a\\tab b c d ");
}

void TestExport::rtfText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    QByteArray out;
    appendRtfText(out, text);
    QCOMPARE(out, rtf);
}

// The 30 call rows are appended unmarked after the awkward rows. The same table is then written as
// .xls, .xlsx and .doc under non-ASCII names, and Calc must return the same rows from both
// workbooks.
void TestExport::libreOfficeOpensEverything() {
    SampleTable table = awkwardTexts();
    const SampleTable calls = generatedCalls(30);
    for (qsizetype r = 0; r < calls.rowCount(); ++r)
        table.rows.push_back(calls.rows[size_t(r)]), table.marked.push_back(false);
    QTemporaryDir dir;
    const QString xls = writeFile(dir, QStringLiteral("lista ő.xls"), Format::Xls, table);
    const QString xlsx = writeFile(dir, QStringLiteral("lista ű.xlsx"), Format::Xlsx, table);
    const QString doc = writeFile(dir, QStringLiteral("lista ő.doc"), Format::Doc, table);
    QVERIFY(!xls.isEmpty() && !xlsx.isEmpty() && !doc.isEmpty());

    const QJsonObject calc = readBack(QStringLiteral("calc"), {xls, xlsx});
    QVERIFY2(!calc.isEmpty(), "LibreOffice Calc could not convert the workbooks");
    const std::vector<QStringList> expected = expectedRows(table, 1);
    for (const QString& file : {xls, xlsx}) {
        const QJsonArray rows = calc[file].toArray();
        QCOMPARE(rows.size(), qsizetype(expected.size()));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QStringList want = expected[size_t(r)];
            // The line break inside a cell comes back as written.
            QCOMPARE(strings(rows[r]), want);
        }
    }

    const QJsonObject writer = readBack(QStringLiteral("writer"), {doc});
    QVERIFY2(!writer.isEmpty(), "LibreOffice Writer could not convert the document");
    const QJsonObject d = writer[doc].toObject();
    QCOMPARE(d[QStringLiteral("tables")].toInt(), 1);
    QCOMPARE(d[QStringLiteral("afterTable")].toString(), QString());
    const QJsonArray rows = d[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), table.rowCount() + 1);
    const std::vector<QStringList> all = expectedRows(table, 0);
    // The header row keeps its strings. Data cells come straight from table.cell, not
    // cappedCellText, and want.size() is the column being filled. Controls become blanks and
    // simplified() collapses runs: "tab\there" gives "tab here" and "line\nbreak" gives "line
    // break".
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList want;
        // Read back as HTML text: control characters and tabs come back as single blanks.
        for (QString cell : all[size_t(r)]) {
            if (r > 0) cell = table.cell(r - 1, int(want.size()));
            for (QChar& c : cell)
                if (c.unicode() < 0x20) c = QLatin1Char(' ');
            want << cell.simplified();
        }
        QCOMPARE(strings(rows[r]), want);
    }
    // Index 1 is the first data row after the header.
    const QJsonArray aligns = d[QStringLiteral("aligns")].toArray()[1].toArray();
    QCOMPARE(aligns[7].toString(), QStringLiteral("center"));
    QCOMPARE(aligns[8].toString(), QStringLiteral("right"));
    QCOMPARE(aligns[4].toString(), QStringLiteral("left"));
}

void TestExport::saveReplacesOnlyWhenComplete_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("replaces a longer old file completely") << QStringLiteral("replace");
    QTest::newRow("a failed write keeps the old file") << QStringLiteral("too many rows");
    QTest::newRow("a read-only old file is kept") << QStringLiteral("read-only file");
    QTest::newRow("a read-only folder") << QStringLiteral("read-only folder");
    QTest::newRow("no such folder") << QStringLiteral("no folder");
}

// Each case starts with a 200000-byte old file, longer than a 5-row workbook, and then blocks the
// save. Too many rows makes the writer fail, read-only permissions block the file or the folder,
// and the last case targets a folder that does not exist. Only the plain replace may succeed.
// Every failure must report "Cannot create file" and leave the old bytes untouched with no stray
// file.
void TestExport::saveReplacesOnlyWhenComplete() {
    QFETCH(QString, situation);
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(sub));
    QString target = sub + QStringLiteral("/Drevan híváslista 16_05_23.xls");
    const QByteArray old(200000, 'o');
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const SampleTable small = generatedCalls(5);
    const SampleTable big = generatedCalls(int(kXlsMaxDataRows) + 1);
    const ExportTable* table = &small;
    bool shouldSucceed = false;
    if (situation == QLatin1String("replace")) {
        shouldSucceed = true;
    } else if (situation == QLatin1String("too many rows")) {
        table = &big;
    } else if (situation == QLatin1String("read-only file")) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup);
    } else if (situation == QLatin1String("read-only folder")) {
        // Without write permission on the folder, no file can be created or renamed inside it.
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        target = dir.filePath(QStringLiteral("missing/x.xls"));
    }
    const drevan::Status saved = saveTable(Format::Xls, *table, target);
    // Write permission is restored before any check can return early, so QTemporaryDir can still
    // remove the folder.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(saved.ok(), shouldSucceed);
    if (!shouldSucceed)
        QVERIFY2(saved.error().contains(QStringLiteral("Cannot create file")), qPrintable(saved.error()));
    // The old path is read in every case, including "no folder", where the save aimed elsewhere
    // and the old file must be unchanged.
    const QByteArray now = fileBytes(sub + QStringLiteral("/Drevan híváslista 16_05_23.xls"));
    if (shouldSucceed) {
        QVERIFY(now != old);
        QVERIFY(now.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))); // a compound file
        QBuffer fresh;
        fresh.open(QIODevice::WriteOnly);
        QVERIFY(writeXls(small, fresh));
        QCOMPARE(now.size(), fresh.size()); // nothing of the old file is left at its end
    } else {
        QCOMPARE(now, old);
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(sub).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Drevan híváslista 16_05_23.xls")});
}

// For .doc and .xls, writeTable into a QBuffer and saveTable into a file must give identical
// bytes.
void TestExport::buffersAndFilesAgree() {
    const SampleTable table = awkwardTexts();
    QTemporaryDir dir;
    for (Format f : {Format::Doc, Format::Xls}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(writeTable(f, table, buffer));
        const QString path = writeFile(dir, QStringLiteral("x.") + extension(f), f, table);
        QCOMPARE(fileBytes(path), buffer.data());
    }
    // A document is 7-bit text whatever the list holds.
    QBuffer doc;
    doc.open(QIODevice::WriteOnly);
    QVERIFY(writeRtf(table, doc));
    for (char c : doc.data())
        QVERIFY(uchar(c) < 0x80);
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"

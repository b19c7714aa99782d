/*
 * Checks ReplyProcessor, which takes one framed reply as a list of lines and finds its keyword
 * lines in any letter case. Each section reads its values from the lines after its keyword and
 * reports to a sink. A RecordingSink stands in for that sink: it supplies the user's access mask,
 * the server paths and the byte count, and logs each call as a line of text for the tests to
 * compare. Sections run by rank, not position, and an error stops the reply with an AppError while
 * earlier effects stay. The last test compares the indexed dispatch with a reference that scans
 * the reply again for each keyword.
 */
#include "RecordingSink.h"
#include "RepeatedScanDispatch.h"
#include "link/ReplyProcessor.h"
#include "platform/Errors.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace drevan;
using namespace drevan::link;
using drevan::link::test::RecordingSink;

namespace {

// Grants every right and every line.
constexpr quint32 AllBits = 0xFFFFFFFFu;

// Only the processor and the reply are passed on; the sink argument keeps the call shaped like
// run().
void processByRepeatedScans(ReplyProcessor& processor, RecordingSink&, const QStringList& reply) {
    link::test::dispatchByRepeatedScans(processor, reply);
}

// Runs a reply and returns the log, with the error (if any) as its last entry.
QStringList run(RecordingSink& sink, const QStringList& reply) {
    // A fresh processor per call and a cleared log, so each result holds just this reply.
    ReplyProcessor processor(sink);
    sink.log.clear();
    try {
        processor.process(reply);
    } catch (const AppError& e) {
        // The error becomes the last log entry, after whatever the earlier sections logged.
        sink.log << QStringLiteral("error %1: %2").arg(e.kindName(), e.message());
    }
    return sink.log;
}

// Master and slave record folders end in \Voicelogs\, and the newcall rows build their file paths
// from them.
FPathList serverPaths() {
    FPathList p;
    p.PathMaster = QStringLiteral("\\\\REC\\C\\M");
    p.PathSlave = QStringLiteral("\\\\REC\\C\\S");
    p.deriveRecordPaths();
    return p;
}

} // namespace

class TestReply : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void sections_data();
    void sections();
    void errors_data();
    void errors();
    void displayAndBytesForEveryReply();
    void processorIsReadyAfterError();
    void pathlistBeforeLoginPostsNoApply();
    void ldataKeepsValuesNotRead();
    void equalsRepeatedScans();
};

void TestReply::sections_data() {
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QStringList>("expected");

    // Lines that are no keyword, and an empty reply, log nothing.
    QTest::newRow("no keyword line") << AllBits << QStringList{"hello", "42", "--"} << QStringList{};
    QTest::newRow("empty reply") << AllBits << QStringList{} << QStringList{};
    // The count covers the lines after it, which pair as the start and end of each call, so 4
    // lines give two calls. A wavs section found anywhere in the reply adds its files.
    QTest::newRow("datfiles with wavs")
        << AllBits
        << QStringList{"datfiles", "4", "s1", "e1", "s2", "e2", "wavs", "2", "C:\\V\\a.wav", "C:\\V\\b.wav"}
        << QStringList{"datfiles [s1;s2] [e1;e2] [C:\\V\\a.wav;C:\\V\\b.wav]", "post build"};
    QTest::newRow("datfiles without wavs") << AllBits << QStringList{"datfiles", "2", "s1", "e1"}
                                           << QStringList{"datfiles [s1] [e1] []", "post build"};
    // A wavs block before datfiles is still found.
    QTest::newRow("wavs before datfiles") << AllBits << QStringList{"WAVS", "1", "x.wav", "DatFiles", "0"}
                                          << QStringList{"datfiles [] [] [x.wav]", "post build"};
    // With a count of 3, the second call has the start s2 and an empty end, and "after", past the
    // block, is not read.
    QTest::newRow("datfiles odd count: the last call without end line, the next line left alone")
        << AllBits << QStringList{"datfiles", "3", "s1", "e1", "s2", "after", "wavs", "0"}
        << QStringList{"datfiles [s1;s2] [e1;] []", "post build"};
    // The processor hands record lines over without a second reference when nothing can
    // read them again; these replies read them again.
    QTest::newRow("two datfiles sections share one wavs section")
        << AllBits
        << QStringList{"datfiles", "2", "s1", "e1", "datfiles", "2", "s2", "e2", "wavs", "1", "a.wav"}
        << QStringList{"datfiles [s1] [e1] [a.wav]", "post build", "datfiles [s2] [e2] [a.wav]",
                       "post build"};
    // datfiles runs first by rank, and its keyword line then reads as "--". So lost takes "--", 2,
    // s1 and e1 from the block.
    QTest::newRow("a lost section before the block reads into it")
        << AllBits << QStringList{"lost", "datfiles", "2", "s1", "e1"}
        << QStringList{"datfiles [s1] [e1] []", "post build", "lost -- 2 s1 e1 lookUp=1"};
    // "exit" is both the first start line of the block and a section of its own.
    QTest::newRow("a keyword line inside the block is still a section")
        << AllBits << QStringList{"datfiles", "2", "exit", "e1"}
        << QStringList{"datfiles [exit] [e1] []", "post build", "exit", "post notice 8 0"};
    QTest::newRow("a section after the wavs block reads none of it")
        << AllBits << QStringList{"datfiles", "2", "s1", "e1", "wavs", "1", "a.wav", "exit"}
        << QStringList{"datfiles [s1] [e1] [a.wav]", "post build", "exit", "post notice 8 0"};
    QTest::newRow("keyword in capitals")
        << AllBits << QStringList{"DATFILES", "0"} << QStringList{"datfiles [] [] []", "post build"};
    // pathlist posts an apply with every bit set, where access posts its own mask.
    QTest::newRow("pathlist") << AllBits << QStringList{"pathlist", "C:\\M", "C:\\S"}
                              << QStringList{"pathlist C:\\M C:\\S", "display false", "convert pathlist",
                                             "post apply 4294967295"};
    // Only the exact name Kavel turns the display flag on; the lower-case row below leaves it off.
    QTest::newRow("access of the service user")
        << AllBits << QStringList{"access", "4351", "Kavel", "C:\\P", "C:\\Sys", "C:\\M", "C:\\S", "C:\\L"}
        << QStringList{"access 4351 Kavel C:\\P C:\\Sys C:\\M C:\\S C:\\L", "display true", "convert access",
                       "post apply 4351"};
    // 4294971647 is 2^32 + 4351, so the mask keeps 4351.
    QTest::newRow("access mask keeps its low 32 bits")
        << AllBits << QStringList{"Access", "4294971647", "anna", "p", "s", "m", "sl", "l"}
        << QStringList{"access 4351 anna p s m sl l", "display false", "convert access", "post apply 4351"};
    QTest::newRow("access user kavel in lower case is no service user")
        << AllBits << QStringList{"access", "1", "kavel", "p", "s", "m", "sl", "l"}
        << QStringList{"access 1 kavel p s m sl l", "display false", "convert access", "post apply 1"};
    // The last value is the line. lookUp follows from the number: "Ismeretlen" gives 0, a real
    // number gives 1.
    QTest::newRow("lost") << AllBits << QStringList{"lost", "2024. 03. 05.", "10:11", "301234", "2"}
                          << QStringList{"lost 2024. 03. 05. 10:11 301234 2 lookUp=1"};
    QTest::newRow("lost unknown number") << AllBits << QStringList{"lost", "d", "t", "Ismeretlen", "1"}
                                         << QStringList{"lost d t Ismeretlen 1 lookUp=0"};
    QTest::newRow("lost on a line not granted")
        << quint32(1) << QStringList{"lost", "d", "t", "3012", "2"} << QStringList{};
    // A line that cannot be read passes only when all eight low line bits are set: 0x7F fails and
    // 0xFF passes.
    QTest::newRow("lost with unreadable line, some lines granted")
        << quint32(0x7F) << QStringList{"lost", "d", "t", "3012", "x"} << QStringList{};
    QTest::newRow("lost with unreadable line, all lines granted")
        << quint32(0xFF) << QStringList{"lost", "d", "t", "3012", "x"}
        << QStringList{"lost d t 3012 x lookUp=1"};
    // Ldata's count gives the phone numbers after it. Actmsd and mode are each found by keyword
    // and read the four lines after it, up to five integers per line. So " 2" gives 2, "x" gives
    // none, a sixth value is dropped, and "3 3,4" stops at the comma.
    QTest::newRow("Ldata")
        << AllBits << QStringList{"Ldata", "2", "111",  "222",       "Actmsd",      "0 1 2 3 4", "1 1 1 1 1",
                                  " 2",    "x", "mode", "1 2 3 4 5", "5 4 3 2 1 9", "0 0 0 0 0", "3 3,4"}
        << QStringList{
               "ldata [111;222] actmsd[0 1 2 3 4;1 1 1 1 1;2;] mode[1 2 3 4 5;5 4 3 2 1;0 0 0 0 0;3 3]",
               "post telnums"};
    QTest::newRow("Ldata without numbers")
        << AllBits << QStringList{"ldata", "0", "mode", "1", "1", "1", "1", "actmsd", "2", "2", "2", "2"}
        << QStringList{"ldata [] actmsd[2;2;2;2] mode[1;1;1;1]", "post telnums"};
    // An Actmsd keyword on the reply's first line yields four empty rows and no error.
    QTest::newRow("Actmsd on the first line fills nothing")
        << AllBits << QStringList{"Actmsd", "Ldata", "0", "mode", "1", "1", "1", "1"}
        << QStringList{"ldata [] actmsd[;;;] mode[1;1;1;1]", "post telnums"};
    // The logged band is the first value minus one. dev is 1 when the third value is nonzero, and
    // the fourth value does not show in the log.
    QTest::newRow("state") << AllBits << QStringList{"state", "3", "7", "1", "0"}
                           << QStringList{"state tz=2 dev=1 'Idözóna: 3 7' 'Master: Connected'"};
    QTest::newRow("state without band")
        << AllBits << QStringList{"STATE", "0", "0", "0", "5"}
        << QStringList{"state tz=-1 dev=0 'Idözóna: 0 0' 'Master: Disconnect'"};
    QTest::newRow("state other master status")
        << AllBits << QStringList{"state", "1", "0", "2", "0"}
        << QStringList{"state tz=0 dev=1 'Idözóna: 1 0' 'Master: Connected'"};
    // The date is padded to "2024. 03. 05.", the TEL prefix is stripped, and the record name gets
    // .wav in a Voicelogs folder. The value logged sixth picks the folder: in these rows 1, 2 and
    // 4 pick the master's, 5 and 13 the slave's.
    QTest::newRow("newcall incoming on the master")
        << AllBits << QStringList{"newcall", "in,4,12,2024.3.5,10:20:30,TEL301234,rec001"}
        << QStringList{"newcall 2024. 03. "
                       "05.|10:20:30|301234|12|Bejövö|4|\\\\REC\\C\\M\\Voicelogs\\rec001.wav book=1"};
    QTest::newRow("newcall incoming on the slave")
        << AllBits << QStringList{"newcall", "in,5,12,2024. 03. 05.,10:20,TEL301234,rec002"}
        << QStringList{
               "newcall 2024. 03. 05.|10:20|301234|12|Bejövö|5|\\\\REC\\C\\S\\Voicelogs\\rec002.wav book=1"};
    // Empty fields are skipped, so this record still has seven. For "out", the second and third
    // fields appear in the opposite order in the log compared with "in".
    QTest::newRow("newcall outgoing")
        << AllBits << QStringList{"newcall", "out,,13,2,2024.12.31,8:00,TEL06301,rec003"}
        << QStringList{
               "newcall 2024. 12. 31.|8:00|06301|13|Kimenö|2|\\\\REC\\C\\M\\Voicelogs\\rec003.wav book=1"};
    // Only lower-case "out" marks an outgoing call; "OUT" is read as incoming.
    QTest::newRow("newcall direction word is exact")
        << AllBits << QStringList{"newcall", "OUT,13,2,2024.12.31,8:00,TEL06301,r"}
        << QStringList{"newcall 2024. 12. 31.|8:00|06301|2|Bejövö|13|\\\\REC\\C\\S\\Voicelogs\\r.wav book=1"};
    // The number "Ismeretlen", with its blanks trimmed, or an empty number sets book=0.
    QTest::newRow("newcall unknown number adds no book row")
        << AllBits << QStringList{"newcall", "in,1,12,2024.1.2,1:00,   Ismeretlen,r"}
        << QStringList{
               "newcall 2024. 01. 02.|1:00|Ismeretlen|12|Bejövö|1|\\\\REC\\C\\M\\Voicelogs\\r.wav book=0"};
    QTest::newRow("newcall empty number adds no book row")
        << AllBits << QStringList{"newcall", "in,1,12,2024.1.2,1:00,TEL,r"}
        << QStringList{"newcall 2024. 01. 02.|1:00||12|Bejövö|1|\\\\REC\\C\\M\\Voicelogs\\r.wav book=0"};
    // A record name that climbs out of the folder gives an empty file path, and the call is still
    // logged.
    QTest::newRow("newcall name that leaves the folder")
        << AllBits << QStringList{"newcall", "in,1,12,2024.1.2,1:00,TEL1,..\\..\\x"}
        << QStringList{"newcall 2024. 01. 02.|1:00|1|12|Bejövö|1| book=1"};
    // 0xFF grants lines but not the call-list right, so nothing is logged.
    QTest::newRow("newcall without the call-list right")
        << quint32(0xFF) << QStringList{"newcall", "in,1,12,2024.1.2,1:00,TEL1,r"} << QStringList{};
    // Bit 12 gives the call-list right, but bit 0 alone does not grant this call's line.
    QTest::newRow("newcall on a line not granted")
        << quint32(0x1000 | 0x1) << QStringList{"newcall", "in,2,12,2024.1.2,1:00,TEL1,r"} << QStringList{};
    // The line after the keyword is not read. Notice 101 with the line number is posted only when
    // bit 9 is set and the line is granted.
    QTest::newRow("caller with notice") << AllBits << QStringList{"caller", "x", "301234", "3"}
                                        << QStringList{"caller 301234 3 notify=1", "post notice 101 3"};
    QTest::newRow("caller without bit 9")
        << quint32(AllBits & ~(1u << 9)) << QStringList{"caller", "x", "301234", "3"}
        << QStringList{"caller 301234 3 notify=0"};
    QTest::newRow("caller on a line not granted")
        << quint32((1u << 9) | 1u) << QStringList{"caller", "x", "301234", "3"}
        << QStringList{"caller 301234 3 notify=0"};
    QTest::newRow("exit") << AllBits << QStringList{"exit"} << QStringList{"exit", "post notice 8 0"};
    // done logs nothing and, as the next row shows, does not stop the sections after it.
    QTest::newRow("done alone") << AllBits << QStringList{"done"} << QStringList{};
    QTest::newRow("done does not hide lower ranks")
        << AllBits << QStringList{"done", "state", "1", "2", "1", "0", "exit", "done"}
        << QStringList{"state tz=0 dev=1 'Idözóna: 1 2' 'Master: Connected'", "exit", "post notice 8 0"};
    // pathlist ranks above access, so it runs first even though it comes later in the reply.
    QTest::newRow("pathlist before access")
        << AllBits << QStringList{"access", "1", "u", "p", "s", "m", "sl", "l", "pathlist", "M2", "S2"}
        << QStringList{"pathlist M2 S2",        "display false", "convert pathlist", "post apply 4294967295",
                       "access 1 u p s m sl l", "display false", "convert access",   "post apply 1"};
    // Rank order is datfiles, lost, state, newcall, caller, exit. The two newcall sections keep
    // their order in the reply.
    QTest::newRow("rank order, then position order")
        << AllBits << QStringList{"exit",
                                  "caller",
                                  "-",
                                  "c1",
                                  "1",
                                  "newcall",
                                  "in,1,1,2024.1.1,t,TEL1,a",
                                  "state",
                                  "1",
                                  "1",
                                  "1",
                                  "0",
                                  "lost",
                                  "d",
                                  "t",
                                  "n",
                                  "1",
                                  "newcall",
                                  "in,1,1,2024.1.1,t,TEL2,b",
                                  "datfiles",
                                  "0"}
        << QStringList{"datfiles [] [] []",
                       "post build",
                       "lost d t n 1 lookUp=1",
                       "state tz=0 dev=1 'Idözóna: 1 1' 'Master: Connected'",
                       "newcall 2024. 01. 01.|t|1|1|Bejövö|1|\\\\REC\\C\\M\\Voicelogs\\a.wav book=1",
                       "newcall 2024. 01. 01.|t|2|1|Bejövö|1|\\\\REC\\C\\M\\Voicelogs\\b.wav book=1",
                       "caller c1 1 notify=1",
                       "post notice 101 1",
                       "exit",
                       "post notice 8 0"};
    // lost runs first, and its keyword line then reads as "--" for caller, whose values are the
    // second and third lines after its keyword.
    QTest::newRow("a handled keyword line reads as --")
        << AllBits << QStringList{"caller", "x", "lost", "1", "d", "t", "n"}
        << QStringList{"lost 1 d t n lookUp=1", "caller -- 1 notify=1", "post notice 101 1"};
}

void TestReply::sections() {
    QFETCH(quint32, mask);
    QFETCH(QStringList, reply);
    QFETCH(QStringList, expected);
    RecordingSink sink;
    sink.mask = mask;
    sink.remote = serverPaths();
    QCOMPARE(run(sink, reply), expected);
}

void TestReply::errors_data() {
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QStringList>("expected");
    const QString e = QStringLiteral("error EReplyError: ");

    // Counts are parsed as a whole value, so "2 lines" fails instead of giving 2.
    QTest::newRow("datfiles count not an integer")
        << QStringList{"datfiles", "x"} << QStringList{e + "datfiles: 'x' is not a valid integer value"};
    QTest::newRow("datfiles count with text")
        << QStringList{"datfiles", "2 lines", "a", "b"}
        << QStringList{e + "datfiles: '2 lines' is not a valid integer value"};
    // The number in brackets is the index of the line that was needed, here 1 for the missing
    // count.
    QTest::newRow("datfiles count missing")
        << QStringList{"datfiles"} << QStringList{e + "datfiles: List index out of bounds (1)"};
    // A block of 4 starting at index 2 needs lines up to index 5, which this reply lacks.
    QTest::newRow("datfiles block beyond the reply")
        << QStringList{"datfiles", "4", "s1", "e1", "s2"}
        << QStringList{e + "datfiles: List index out of bounds (5)"};
    // The wavs block of 2 starting at index 4 needs index 5.
    QTest::newRow("wavs block beyond the reply") << QStringList{"datfiles", "0", "wavs", "2", "a.wav"}
                                                 << QStringList{e + "datfiles: List index out of bounds (5)"};
    QTest::newRow("pathlist without slave")
        << QStringList{"pathlist", "M"} << QStringList{e + "pathlist: List index out of bounds (2)"};
    QTest::newRow("access mask not an integer")
        << QStringList{"access", "0x10", "u", "p", "s", "m", "sl", "l"}
        << QStringList{e + "access: '0x10' is not a valid integer value"};
    QTest::newRow("access short") << QStringList{"access", "1", "u", "p", "s", "m", "sl"}
                                  << QStringList{e + "access: List index out of bounds (7)"};
    QTest::newRow("lost short") << QStringList{"lost", "d", "t", "n"}
                                << QStringList{e + "lost: List index out of bounds (4)"};
    // Both an Actmsd and a mode line are required.
    QTest::newRow("Ldata without Actmsd") << QStringList{"Ldata", "0", "mode", "1", "1", "1", "1"}
                                          << QStringList{e + "Ldata: no \"Actmsd\" line"};
    QTest::newRow("Ldata without mode") << QStringList{"Ldata", "1", "n", "Actmsd", "1", "2", "3", "4"}
                                        << QStringList{e + "Ldata: no \"mode\" line"};
    QTest::newRow("Ldata Actmsd block beyond the reply")
        << QStringList{"Ldata", "0", "mode", "1", "1", "1", "1", "Actmsd", "1"}
        << QStringList{e + "Ldata: List index out of bounds (11)"};
    // The needed index 2147483648 is past the int range, so the index is computed without
    // wrapping.
    QTest::newRow("Ldata count too large") << QStringList{"Ldata", "2147483647", "Actmsd", "mode"}
                                           << QStringList{e + "Ldata: List index out of bounds (2147483648)"};
    QTest::newRow("state value not an integer") << QStringList{"state", "1", "2", "1", "x"}
                                                << QStringList{e + "state: 'x' is not a valid integer value"};
    // The empty field is skipped, which leaves six fields, and the message quotes the whole
    // record.
    QTest::newRow("newcall with six fields")
        << QStringList{"newcall", "in,1,,12,2024.1.1,t,TEL1"}
        << QStringList{e + "newcall: the record has 6 fields instead of 7: in,1,,12,2024.1.1,t,TEL1"};
    // Dates are checked against the calendar, so 30 February fails.
    QTest::newRow("newcall date that does not exist")
        << QStringList{"newcall", "in,1,12,2024.2.30,t,TEL1,r"}
        << QStringList{e + "newcall: '2024.2.30' is not a valid date"};
    QTest::newRow("newcall port not an integer")
        << QStringList{"newcall", "in,x,12,2024.2.3,t,TEL1,r"}
        << QStringList{e + "newcall: 'x' is not a valid integer value"};
    QTest::newRow("newcall without record")
        << QStringList{"newcall"} << QStringList{e + "newcall: List index out of bounds (1)"};
    QTest::newRow("caller line not an integer")
        << QStringList{"caller", "-", "301", "one"}
        << QStringList{e + "caller: 'one' is not a valid integer value"};
    // pathlist had already posted its apply when state failed, and the exit after it never ran.
    QTest::newRow("sections before the error keep their effects")
        << QStringList{"pathlist", "M", "S", "state", "x", "exit"}
        << QStringList{"pathlist M S", "display false", "convert pathlist", "post apply 4294967295",
                       e + "state: 'x' is not a valid integer value"};
}

void TestReply::errors() {
    QFETCH(QStringList, reply);
    QFETCH(QStringList, expected);
    RecordingSink sink;
    sink.remote = serverPaths();
    QCOMPARE(run(sink, reply), expected);
}

void TestReply::displayAndBytesForEveryReply() {
    RecordingSink sink;
    sink.bytes = 1234567890123LL;
    ReplyProcessor processor(sink);
    // The display gets the reply exactly as received, before handled keyword lines turn into "--".
    // The byte text comes from the sink's byte count.
    processor.process({"datfiles", "0", "x"});
    QCOMPARE(sink.lastDisplay, (QStringList{"datfiles", "0", "x"})); // as received, before any "--"
    QCOMPARE(sink.lastBytesText, QStringLiteral("Fogadott: 1234567890123 byte"));
    sink.lastDisplay.clear();
    // A reply that throws still updates the display first.
    QVERIFY_THROWS_EXCEPTION(AppError, processor.process({"state"}));
    QCOMPARE(sink.lastDisplay, QStringList{"state"});
}

void TestReply::processorIsReadyAfterError() {
    // A reply that stops on an error must not keep later replies from being processed.
    RecordingSink sink;
    ReplyProcessor processor(sink);
    // After a throw, isProcessing() is false again, so the next process() call is handled
    // normally.
    QVERIFY_THROWS_EXCEPTION(AppError, processor.process({"caller", "-", "1", "x"}));
    QVERIFY(!processor.isProcessing());
    sink.log.clear();
    processor.process({"exit"});
    QCOMPARE(sink.log, (QStringList{"exit", "post notice 8 0"}));
    QVERIFY(!processor.isProcessing());
}

void TestReply::pathlistBeforeLoginPostsNoApply() {
    RecordingSink sink;
    // When the sink reports no accepted login, pathlist still converts its paths but posts no
    // apply.
    sink.accepted = false;
    QCOMPARE(run(sink, {"pathlist", "M", "S"}),
             (QStringList{"pathlist M S", "display false", "convert pathlist"}));
}

void TestReply::ldataKeepsValuesNotRead() {
    LdataSection s;
    // Rows may hold fewer than five values or none. Applying writes only the values present and
    // leaves the rest of each table row as it was.
    s.actMsdRows = {QList<int>{1, 2, 3, 4, 5}, QList<int>{7}, QList<int>{}, QList<int>{9, 9, 9, 9, 9}};
    s.modeRows = {QList<int>{1, 2}, QList<int>{}, QList<int>{3, 3, 3, 3, 3}, QList<int>{}};
    ActMsdTable act;
    for (auto& row : act)
        row.fill(-1);
    ModeTable mode;
    for (auto& row : mode)
        row.fill(-1);
    s.applyActMsd(act);
    s.applyMode(mode);
    QCOMPARE(act[0], (std::array<int, 5>{1, 2, 3, 4, 5}));
    QCOMPARE(act[1], (std::array<int, 5>{7, -1, -1, -1, -1}));
    QCOMPARE(act[2], (std::array<int, 5>{-1, -1, -1, -1, -1}));
    // The j-th value of block line r is the mode of line r+1 in band j+1.
    QCOMPARE(mode[0], (std::array<int, 4>{1, -1, 3, -1}));
    QCOMPARE(mode[1], (std::array<int, 4>{2, -1, 3, -1}));
    QCOMPARE(mode[4], (std::array<int, 4>{-1, -1, 3, -1}));
}

void TestReply::equalsRepeatedScans() {
    // Replies made of keyword lines in any case, counts (some wrong), record lines and
    // stray text: the indexed dispatch must do exactly what the repeated scans do,
    // errors included.
    const QStringList words = {"pathlist", "DATFILES",   "lost",      "Ldata",  "done",
                               "State",    "newcall",    "caller",    "access", "exit",
                               "wavs",     "ACTMSD",     "Mode",      "--",     "x",
                               "-1",       "Ismeretlen", "1 2 3 4 5", "",       QStringLiteral("\u017Ftate"),
                               "LOST"};
    // The records are an incoming call, an outgoing call, one with an impossible date and one with
    // too few fields.
    const QStringList records = {"in,1,12,2024.1.2,1:00,TEL1,r", "out,14,3,2024. 5. 6.,2:00,TEL22,q",
                                 "in,5,12,2024.2.30,1:00,TEL1,r", "in,1,2"};
    // A fixed seed makes every round the same from run to run, so a failing reply can be
    // reproduced.
    QRandomGenerator rng(20240305);
    int errorsSeen = 0;
    int sectionsSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        QStringList reply;
        // Up to 39 lines each: about half words, three tenths numbers from 0 to 7, and two tenths
        // records.
        const int n = int(rng.bounded(40));
        for (int i = 0; i < n; ++i) {
            const int pick = int(rng.bounded(10));
            if (pick < 5)
                reply << words[int(rng.bounded(words.size()))];
            else if (pick < 8)
                reply << QString::number(int(rng.bounded(8)));
            else
                reply << records[int(rng.bounded(records.size()))];
        }
        // Half the rounds grant everything. The rest use a random mask, so the right and line
        // checks also take their failing branches.
        const quint32 mask = rng.bounded(2) ? AllBits : quint32(rng.generate());

        RecordingSink indexed;
        indexed.mask = mask;
        indexed.remote = serverPaths();
        const QStringList got = run(indexed, reply);

        RecordingSink scanned;
        scanned.mask = mask;
        scanned.remote = serverPaths();
        ReplyProcessor reference(scanned);
        try {
            // The reference has its own sink with the same mask and paths, and logs its error in
            // the same form as run(), so the two logs compare line by line.
            processByRepeatedScans(reference, scanned, reply);
        } catch (const AppError& e) {
            scanned.log << QStringLiteral("error %1: %2").arg(e.kindName(), e.message());
        }
        // The reply is printed before the failing comparison so it can be replayed.
        if (got != scanned.log) {
            qWarning() << "reply" << reply;
            QCOMPARE(got, scanned.log);
        }
        if (!got.isEmpty() && got.last().startsWith(QLatin1String("error"))) ++errorsSeen;
        // Counts log entries, not replies.
        sectionsSeen += int(got.size());
    }
    // The generator must reach both roads, or the comparison proves little.
    QVERIFY(errorsSeen > 100);
    QVERIFY(sectionsSeen > 3000);
}

QTEST_GUILESS_MAIN(TestReply)
#include "tst_reply.moc"

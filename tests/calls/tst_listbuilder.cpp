/*
 * Drives buildCalls through QTest data-driven slots. Each test feeds it a HandOver of start lines,
 * end lines and audio paths made by small helpers, then reads the resulting CallStore back in
 * display order. A Book fake wires the phone-book look-up and add callbacks into BuildEnv and
 * records every call, so tests can count look-ups and see which numbers were added. Further slots
 * cover the line splitter, access-bit filtering, remote path conversion, aborting through the
 * breathe callback, how CallStore holds adopted paths, and reloadAction's choice. Tests that pass
 * an existing store check that a refused or aborted build leaves its rows in place.
 */
#include "calls/CallAccess.h"
#include "calls/ListBuilder.h"
#include "calls/RecordLine.h"
#include "calls/TextArena.h"

#include <QTest>

using namespace drevan::calls;

namespace {

// Every access bit is set, so the call-list right and all line rights are present; rights and
// nothingToList mask it down.
constexpr quint32 kAll = 0xFFFFFFFFu;

// Builds a start line of seven comma-separated fields: the time at index 3, the number behind a
// "T: " prefix at index 4 and the date at index 6. The number column shows the number without the
// prefix, as direction checks.
QString startLine(const QString& number, const QString& date = QStringLiteral("2024. 03. 05."),
                  const QString& time = QStringLiteral("10:00:00")) {
    return QStringLiteral("S,0,0,%1,T: %2,x,%3").arg(time, number, date);
}
// Builds an end line of five fields: caller at index 1, called at 2, and at 4 the recording name
// that is matched against the audio files' names.
QString endLine(const QString& caller, const QString& called, const QString& name) {
    return QStringLiteral("E,%1,%2,x,%3").arg(caller, called, name);
}

// A phone book that answers like the real one: known numbers, and numbers added during
// the build come back with an empty name.
struct Book {
    QHash<QString, BookEntry> entries; // keys in folded case
    // Numbers passed to addToBook, newest first because each is prepended, so the expected lists
    // in rights and phoneBook run in reverse order of first appearance.
    QStringList added;
    // Counts every lookup call, including those that find nothing.
    int lookups = 0;

    // Both callbacks capture this, so the Book must outlive every build that uses the wired env.
    void wire(BuildEnv& env) {
        env.lookup = [this](const QString& number) -> std::optional<BookEntry> {
            ++lookups;
            const QString key = number.toCaseFolded();
            // A known entry wins; otherwise a number added earlier in this build answers with an
            // empty BookEntry, and anything else is unknown.
            if (entries.contains(key)) return entries.value(key);
            for (const QString& a : added)
                if (a.toCaseFolded() == key) return BookEntry{};
            return std::nullopt;
        };
        env.addToBook = [this](const QString& number) { added.prepend(number); };
    }
};

// Bundles a build's result with its store and the store's row ids in display order, so rows can be
// addressed by position.
struct Built {
    BuildResult result;
    CallStore store;
    std::vector<CallStore::RowId> ids;
    // row is a display position, mapped through ids to the store's RowId; red reports whether that
    // row is marked as having no recording.
    QString text(int row, int column) const { return store.text(ids[static_cast<size_t>(row)], column); }
    bool red(int row) const { return store.noRecording(ids[static_cast<size_t>(row)]); }
};

// Builds into a fresh store; ids are taken only after buildCalls returns, so they reflect the
// finished list.
Built build(HandOver lists, const BuildEnv& env) {
    Built b;
    b.result = buildCalls(std::move(lists), env, b.store);
    b.ids = b.store.idsInOrder();
    return b;
}

} // namespace

// Each _data slot fills the table for the slot of the same name, and QTest runs that slot once per
// row.
class TestListBuilder : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void splitLine_data();
    void splitLine();
    void direction_data();
    void direction();
    void recordingMatch_data();
    void recordingMatch();
    void missingRecordingsAreRedAndCounted();
    void malformed_data();
    void malformed();
    void networkPathsConvertedOnce();
    void rights_data();
    void rights();
    void phoneBook();
    void nothingToList();
    void abortLeavesListAlone();
    void longLists_data();
    void longLists();
    void abortAmidRows();
    void storeKeepsPaths_data();
    void storeKeepsPaths();
    void reload_data();
    void reload();
};

// Cases for splitRecordLine: empty pieces are dropped, surrounding blanks are kept, and a quote of
// either kind shields commas up to its own closing mark while staying part of the field.
void TestListBuilder::splitLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("empty pieces dropped") << "a,,b," << QStringList{"a", "b"};
    QTest::newRow("leading commas") << ",,a" << QStringList{"a"};
    QTest::newRow("blanks kept") << " a , b" << QStringList{" a ", " b"};
    QTest::newRow("quotes protect commas and stay")
        << "'x,y',\"1,2\",z" << QStringList{"'x,y'", "\"1,2\"", "z"};
    QTest::newRow("other quote inside") << "\"it's,ok\",n" << QStringList{"\"it's,ok\"", "n"};
    QTest::newRow("quote in mid field") << "ab'c,d'e,f" << QStringList{"ab'c,d'e", "f"};
    // An unmatched quote shields every comma after it, so the rest of the line becomes one field.
    QTest::newRow("unterminated quote runs to the end") << "a,'b,c" << QStringList{"a", "'b,c"};
    QTest::newRow("nothing") << "" << QStringList{};
    QTest::newRow("commas only") << ",,," << QStringList{};
}

// Checks that both forms of the splitter give the same fields: the one returning a QStringList and
// the one filling a RecordFields buffer of views.
void TestListBuilder::splitLine() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(splitRecordLine(line), fields);
    RecordFields views;
    // The buffer holds a leftover view before the call; the comparison below fails unless the
    // splitter clears it first.
    views.append(QStringView(u"stale")); // a reused buffer starts afresh
    splitRecordLine(line, views);
    QStringList fromViews;
    for (QStringView v : views)
        fromViews << v.toString();
    QCOMPARE(fromViews, fields);
    // Asking for the field just past the last one yields a default QStringView.
    QCOMPARE(fieldAt(views, fields.size()), QStringView());
}

// Direction follows the caller cell, and these rows pin the boundary between 9 and 10. Callers 3
// and 9 give incoming, with the caller as port and the called number as operator. Callers 10 and
// 12 give outgoing, with the caller as operator and the called number as port. " 12 " is still
// outgoing and is copied with its blanks.
void TestListBuilder::direction_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("called");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("port");
    QTest::newRow("outgoing") << "12"
                              << "3"
                              << "Kimenö"
                              << "12"
                              << "3";
    QTest::newRow("incoming") << "3"
                              << "11"
                              << "Bejövö"
                              << "11"
                              << "3";
    QTest::newRow("9 is incoming") << "9"
                                   << "14"
                                   << "Bejövö"
                                   << "14"
                                   << "9";
    QTest::newRow("10 is outgoing") << "10"
                                    << "2"
                                    << "Kimenö"
                                    << "10"
                                    << "2";
    QTest::newRow("blanks kept in the cells") << " 12 "
                                              << "4"
                                              << "Kimenö"
                                              << " 12 "
                                              << "4";
}

void TestListBuilder::direction() {
    QFETCH(QString, caller);
    QFETCH(QString, called);
    // One start line and one end line pair by position into a single row; no audio paths are
    // given.
    HandOver lists{
        {startLine(QStringLiteral("0612345"))}, {endLine(caller, called, QStringLiteral("c1"))}, {}};
    const Built b = build(lists, BuildEnv{});
    QCOMPARE(b.result.outcome, BuildResult::Built);
    QCOMPARE(b.result.rows, 1);
    QCOMPARE(b.result.malformed, 0);
    QTEST(b.text(0, ColDirection), "direction");
    QTEST(b.text(0, ColOperator), "op");
    QTEST(b.text(0, ColPort), "port");
    QCOMPARE(b.text(0, ColNumber), QStringLiteral("0612345"));
    QCOMPARE(b.text(0, ColTime), QStringLiteral("10:00:00"));
    QCOMPARE(b.text(0, ColDate), QStringLiteral("2024. 03. 05."));
    // The indicator column stays empty for a plain row.
    QCOMPARE(b.text(0, ColIndicator), QString());
}

// A recording matches when its file name, without the part after the last dot, equals the end
// line's name, ignoring letter case and folder. "call01" does not match call011.wav, and when
// several names are equal the first one listed wins.
void TestListBuilder::recordingMatch_data() {
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("letter case ignored") << QStringList{"D:\\Rec\\Voicelogs\\Call01.WAV"} << "call01"
                                         << "D:\\Rec\\Voicelogs\\Call01.WAV";
    QTest::newRow("first of equal names") << QStringList{"\\a\\x.wav", "\\b\\X.wav", "\\c\\x.wav"} << "X"
                                          << "\\a\\x.wav";
    QTest::newRow("only the last dot ends the name") << QStringList{"C:\\r\\a.b.wav", "C:\\r\\a.wav"} << "a.b"
                                                     << "C:\\r\\a.b.wav";
    QTest::newRow("folder plays no part") << QStringList{"\\\\SRV\\share\\voice\\q7.wav"} << "q7"
                                          << "\\\\SRV\\share\\voice\\q7.wav";
    QTest::newRow("name must be whole") << QStringList{"C:\\r\\call011.wav"} << "call01"
                                        << "";
}

// An empty expected path means no match; the row is then red and counted once as missing.
void TestListBuilder::recordingMatch() {
    QFETCH(QStringList, audio);
    QFETCH(QString, name);
    QFETCH(QString, path);
    HandOver lists{{startLine(QStringLiteral("061"))},
                   {endLine(QStringLiteral("1"), QStringLiteral("11"), name)},
                   audio};
    const Built b = build(lists, BuildEnv{});
    QCOMPARE(b.text(0, ColFile), path);
    QCOMPARE(b.red(0), path.isEmpty());
    QCOMPARE(b.result.missing, path.isEmpty() ? 1 : 0);
}

// Three records, where the middle one's name "gone" has no file in the audio list.
void TestListBuilder::missingRecordingsAreRedAndCounted() {
    HandOver lists{{startLine("1"), startLine("2"), startLine("3")},
                   {endLine("1", "11", "a"), endLine("2", "11", "gone"), endLine("3", "11", "c")},
                   {"C:\\v\\a.wav", "C:\\v\\c.wav"}};
    const Built b = build(lists, BuildEnv{});
    QCOMPARE(b.result.rows, 3);
    QCOMPARE(b.result.missing, 1);
    QCOMPARE(b.ids.size(), size_t(3));
    QVERIFY(!b.red(0));
    QVERIFY(b.red(1));
    QVERIFY(!b.red(2));
    QCOMPARE(b.text(1, ColFile), QString());
    QCOMPARE(b.text(1, ColNumber), QStringLiteral("2")); // the rest of the row is listed
    QCOMPARE(b.text(2, ColFile), QStringLiteral("C:\\v\\c.wav"));
}

// Every case yields a row for each record, good or bad, and counts the bad ones. The first row's
// date, direction and port show how much of a faulty pair still reaches the list.
void TestListBuilder::malformed_data() {
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("malformed");
    QTest::addColumn<QString>("firstDate");
    QTest::addColumn<QString>("firstDirection");
    QTest::addColumn<QString>("firstPort");
    // An empty field shifts the date out of reach: six fields.
    QTest::newRow("start line too short")
        << QStringList{"S,0,,0,10:00,T: 061,x"} << QStringList{endLine("1", "11", "a")} << 1 << 1 << ""
        << "Bejövö"
        << "1";
    // The end line has only four fields, so the name is out of reach; still, caller 2 and called
    // 11 give incoming on port 2.
    QTest::newRow("end line too short")
        << QStringList{startLine("061")} << QStringList{"E,2,11,x"} << 1 << 1 << "2024. 03. 05."
        << "Bejövö"
        << "2";
    // A caller that is not a number leaves the direction empty but is still copied as the port.
    QTest::newRow("caller not a number")
        << QStringList{startLine("061")} << QStringList{endLine("abc", "3", "a")} << 1 << 1 << "2024. 03. 05."
        << ""
        << "abc";
    // Two empty lines still make one row, counted as malformed, with every checked cell empty.
    QTest::newRow("empty lines") << QStringList{""} << QStringList{""} << 1 << 1 << ""
                                 << ""
                                 << "";
    // Rows follow the longer list, and each record without a partner counts as malformed: 2 rows
    // and 1 malformed.
    QTest::newRow("more start lines than end lines")
        << QStringList{startLine("061"), startLine("062")} << QStringList{endLine("1", "11", "a")} << 2 << 1
        << "2024. 03. 05."
        << "Bejövö"
        << "1";
    QTest::newRow("more end lines than start lines")
        << QStringList{startLine("061")} << QStringList{endLine("1", "11", "a"), endLine("2", "12", "b")} << 2
        << 1 << "2024. 03. 05."
        << "Bejövö"
        << "1";
    // The "x" start line spoils only its own record; the other two pairs are well formed.
    QTest::newRow("well-formed among bad")
        << QStringList{startLine("061"), "x", startLine("063")}
        << QStringList{endLine("1", "11", "a"), endLine("2", "12", "b"), endLine("3", "13", "c")} << 3 << 1
        << "2024. 03. 05."
        << "Bejövö"
        << "1";
}

// rows is checked both against the reported count and against the store's actual number of ids.
void TestListBuilder::malformed() {
    QFETCH(QStringList, starts);
    QFETCH(QStringList, ends);
    const Built b = build(HandOver{starts, ends, {}}, BuildEnv{});
    QCOMPARE(b.result.outcome, BuildResult::Built);
    QTEST(b.result.rows, "rows");
    QTEST(b.result.malformed, "malformed");
    QTEST(int(b.ids.size()), "rows");
    QTEST(b.text(0, ColDate), "firstDate");
    QTEST(b.text(0, ColDirection), "firstDirection");
    QTEST(b.text(0, ColPort), "firstPort");
}

// Three rows share two recordings, since names a and A both match a.wav. remotePath must run once
// per recording, not once per row, and row 1 shows the converted a.wav again.
void TestListBuilder::networkPathsConvertedOnce() {
    HandOver lists{{startLine("1"), startLine("2"), startLine("3")},
                   {endLine("1", "11", "a"), endLine("2", "11", "A"), endLine("3", "11", "b")},
                   {"C:\\Rec\\Voicelogs\\a.wav", "C:\\Rec\\Voicelogs\\b.wav"}};
    QStringList converted;
    BuildEnv env;
    env.remotePath = [&](const QString& p) -> QString {
        converted << p;
        // Drops the first two characters, the drive and colon, and puts a fixed server prefix in
        // front.
        return QStringLiteral("\\\\REC1\\C") + p.mid(2);
    };
    env.remoteServer = true;
    Built b = build(lists, env);
    QCOMPARE(converted, (QStringList{"C:\\Rec\\Voicelogs\\a.wav", "C:\\Rec\\Voicelogs\\b.wav"}));
    QCOMPARE(b.text(0, ColFile), QStringLiteral("\\\\REC1\\C\\Rec\\Voicelogs\\a.wav"));
    QCOMPARE(b.text(1, ColFile), QStringLiteral("\\\\REC1\\C\\Rec\\Voicelogs\\a.wav"));
    QCOMPARE(b.text(2, ColFile), QStringLiteral("\\\\REC1\\C\\Rec\\Voicelogs\\b.wav"));

    // Off-line, or with the server on this computer, the paths stay as found.
    converted.clear();
    // With remoteServer false, remotePath is never called even though it is set.
    env.remoteServer = false;
    b = build(lists, env);
    QVERIFY(converted.isEmpty());
    QCOMPARE(b.text(0, ColFile), QStringLiteral("C:\\Rec\\Voicelogs\\a.wav"));
}

// Access words combine kCallListBit with one bit per line. Each row gives the ports expected to
// remain, the count hidden by line rights, the missing recordings among shown rows, and the
// numbers added to the book, newest first.
void TestListBuilder::rights_data() {
    QTest::addColumn<quint32>("access");
    QTest::addColumn<QStringList>("ports"); // expected ports listed, in order
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QStringList>("addedToBook");
    const quint32 list = kCallListBit;
    QTest::newRow("all rights") << kAll << QStringList{"1", "2", "6", "x"} << 0 << 1
                                << QStringList{"9", "8", "7", "6"};
    // Only ports 1 and 6 pass, hiding ports 2 and x. The missing recording belonged to the hidden
    // x row, so missing is 0, and only numbers 6 and 8 from the shown rows reach the book.
    QTest::newRow("lines 1 and 6") << (list | 0x01u | 0x20u) << QStringList{"1", "6"} << 2 << 0
                                   << QStringList{"8", "6"};
    QTest::newRow("seven lines") << (list | 0x7Fu) << QStringList{"1", "2", "6"} << 1 << 0
                                 << QStringList{"8", "7", "6"};
    // The unreadable line is hidden with seven line bits but shown with all eight, as with kAll; a
    // hidden row is neither counted as missing nor added to the book.
    QTest::newRow("eight lines, unreadable line shown")
        << (list | 0xFFu) << QStringList{"1", "2", "6", "x"} << 0 << 1 << QStringList{"9", "8", "7", "6"};
}

void TestListBuilder::rights() {
    QFETCH(quint32, access);
    // Outgoing on line 6 (operator 12); the last record's line cannot be read and its
    // recording is missing.
    HandOver lists{
        {startLine("6"), startLine("7"), startLine("8"), startLine("9")},
        {endLine("1", "11", "a"), endLine("2", "11", "b"), endLine("12", "6", "c"), endLine("x", "11", "z")},
        {"C:\\v\\a.wav", "C:\\v\\b.wav", "C:\\v\\c.wav"}};
    // With no book entries every looked-up number is unknown, so each shown row's number is added;
    // rows hidden by rights never reach the book.
    Book book;
    BuildEnv env;
    env.access = access;
    book.wire(env);
    const Built b = build(lists, env);
    QCOMPARE(b.result.outcome, BuildResult::Built);
    QStringList ports;
    for (size_t i = 0; i < b.ids.size(); ++i)
        ports << b.text(int(i), ColPort);
    QTEST(ports, "ports");
    QTEST(b.result.hidden, "hidden");
    QTEST(b.result.missing, "missing");
    QTEST(book.added, "addedToBook");
    // rows counts shown rows only, matching the store.
    QCOMPARE(b.result.rows, int(b.ids.size()));
}

// The numbers mix repeats, letter-case variants, the word Ismeretlen and an empty number.
void TestListBuilder::phoneBook() {
    const QStringList numbers{"111", "222", "Ismeretlen", "222", "", "12AB", "12ab", "KNOWN", "known"};
    HandOver lists;
    for (const QString& n : numbers) {
        // The short start line has only four fields, so that row gets no number at all.
        lists.starts << (n.isEmpty() ? QStringLiteral("S,0,0,10:00") : startLine(n));
        lists.ends << endLine("1", "11", "a");
    }
    Book book;
    book.entries.insert(QStringLiteral("111"),
                        BookEntry{QStringLiteral("Kovács Éva"), QStringLiteral("Győr")});
    book.entries.insert(QStringLiteral("known"), BookEntry{QStringLiteral("Kis Pál"), QString()});
    BuildEnv env;
    book.wire(env);
    const Built b = build(lists, env);
    QCOMPARE(b.text(0, ColName), QStringLiteral("Kovács Éva"));
    QCOMPARE(b.text(0, ColAddress), QStringLiteral("Győr"));
    // An unknown number is added once and stays without a name; so is a number that
    // differs from it only in letter case, as the look-up ignores case.
    QCOMPARE(book.added, (QStringList{"12AB", "222"}));
    QCOMPARE(b.text(1, ColName), QString());
    QCOMPARE(b.text(3, ColName), QString());
    QCOMPARE(b.text(6, ColNumber), QStringLiteral("12ab"));
    QCOMPARE(b.text(7, ColName), QStringLiteral("Kis Pál"));
    QCOMPARE(b.text(8, ColName), QStringLiteral("Kis Pál"));
    // "Ismeretlen" and a row without a number are never looked up.
    QCOMPARE(b.text(2, ColNumber), QStringLiteral("Ismeretlen"));
    QCOMPARE(b.text(4, ColNumber), QString());
    // Seven numbers are eligible, yet only four calls reach lookup: 111, 222, 12AB and KNOWN. The
    // later 222, 12ab and known are answered without a new call.
    QCOMPARE(book.lookups, 4);
}

// Two refusals that must leave an existing store untouched.
void TestListBuilder::nothingToList() {
    CallStore previous;
    CallRow row;
    row[ColNumber] = QStringLiteral("old");
    previous.append(row);

    // No start lines: the previous list stays.
    BuildResult r = buildCalls(HandOver{{}, {}, {"C:\\a.wav"}}, BuildEnv{}, previous);
    // NoRecords follows from an empty start list alone; audio paths do not change it.
    QCOMPARE(r.outcome, BuildResult::NoRecords);
    QCOMPARE(previous.size(), qsizetype(1));

    // Without the call-list right nothing is built, and the list is to be emptied.
    BuildEnv env;
    // Clears only the call-list bit; the line bits remain but are not enough.
    env.access = kAll & ~kCallListBit;
    Book book;
    book.wire(env);
    r = buildCalls(HandOver{{startLine("5")}, {endLine("1", "11", "a")}, {}}, env, previous);
    QCOMPARE(r.outcome, BuildResult::NotAllowed);
    QCOMPARE(previous.size(), qsizetype(1));
    // The build is refused before any row is made, so no number reaches the book.
    QVERIFY(book.added.isEmpty());
}

void TestListBuilder::abortLeavesListAlone() {
    CallStore previous;
    previous.append(CallRow{});
    bool abort = false;
    int breaths = 0;
    BuildEnv env;
    env.abort = &abort;
    // Setting the flag on the first breath must end the build at once: exactly one breath is
    // expected, and previous keeps its single row.
    env.breathe = [&] {
        ++breaths;
        abort = true; // the window closes while the build runs
    };
    const BuildResult r =
        buildCalls(HandOver{{startLine("5")}, {endLine("1", "11", "a")}, {}}, env, previous);
    QCOMPARE(r.outcome, BuildResult::Aborted);
    QCOMPARE(breaths, 1);
    QCOMPARE(previous.size(), qsizetype(1));
}

void TestListBuilder::longLists_data() {
    // Lists long enough that the records are read ahead in many rounds, with counts on
    // either side of the rounds' sizes, and halves of unequal length.
    // Recording paths either texts of their own or, as the local search makes them,
    // slices of shared blocks; enough recordings for their keys to be made in two halves.
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("ends");
    QTest::addColumn<bool>("sharedBlocks");
    QTest::newRow("one") << 1 << 1 << false;
    QTest::newRow("63") << 63 << 63 << false;
    QTest::newRow("64") << 64 << 64 << false;
    QTest::newRow("65") << 65 << 65 << false;
    QTest::newRow("1023") << 1023 << 1023 << false;
    QTest::newRow("1024") << 1024 << 1024 << false;
    QTest::newRow("1025") << 1025 << 1025 << false;
    QTest::newRow("5000") << 5000 << 5000 << false;
    QTest::newRow("ends short") << 3000 << 2100 << false;
    QTest::newRow("starts short") << 1500 << 4100 << false;
    QTest::newRow("keys in halves") << 13000 << 13000 << false;
    QTest::newRow("keys in halves, shared blocks") << 13000 << 13000 << true;
    QTest::newRow("shared blocks, odd count") << 12301 << 12301 << true;
}

void TestListBuilder::longLists() {
    QFETCH(int, starts);
    QFETCH(int, ends);
    QFETCH(bool, sharedBlocks);
    // Record i: number i, time from i, incoming on port 1 + i % 8, recording "r<i>" for
    // every third record only.
    HandOver lists;
    // Paths added here view shared blocks, and the arena lives to the end of this slot, past the
    // build.
    TextArena arena(1 << 10); // many blocks, each shared by dozens of paths
    // Record i gets hours i / 60 % 24 and minutes i % 60: record 125 gives 02:05:00, and record
    // 1500 wraps to 01:00:00.
    for (int i = 0; i < starts; ++i)
        lists.starts << startLine(QString::number(i), QStringLiteral("2024. 03. 05."),
                                  QStringLiteral("%1:%2:00")
                                      .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                                      .arg(i % 60, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < ends; ++i) {
        // Callers 1 to 8 are all below 10, so every paired row is incoming with the caller as
        // port. The upper-case R names match the lower-case r paths because case is ignored.
        lists.ends << endLine(QString::number(1 + i % 8), QStringLiteral("11"), QStringLiteral("R%1").arg(i));
        if (i % 3 != 0) continue;
        const QString path = QStringLiteral("C:\\v\\r%1.wav").arg(i);
        lists.audioFiles << (sharedBlocks ? arena.add(path) : path);
    }
    const Built b = build(std::move(lists), BuildEnv{});
    // Rows follow the longer list. For example, 3000 starts with 2100 ends give 3000 rows; the
    // last 900 have no port or name, so they are red, and they count as 900 malformed.
    const int records = std::max(starts, ends);
    QCOMPARE(b.result.outcome, BuildResult::Built);
    QCOMPARE(b.result.rows, records);
    QCOMPARE(int(b.ids.size()), records);
    int missing = 0;
    for (int i = 0; i < records; ++i) {
        if (i < starts) {
            QCOMPARE(b.text(i, ColNumber), QString::number(i));
            QCOMPARE(b.text(i, ColTime), QStringLiteral("%1:%2:00")
                                             .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                                             .arg(i % 60, 2, 10, QLatin1Char('0')));
        } else {
            QVERIFY(b.text(i, ColNumber).isEmpty());
        }
        if (i < ends) {
            QCOMPARE(b.text(i, ColPort), QString::number(1 + i % 8));
            QCOMPARE(b.text(i, ColDirection), incomingText());
        } else {
            QVERIFY(b.text(i, ColPort).isEmpty());
        }
        // Only rows with an end line can name a recording, and only every third of those has a
        // file.
        const bool recorded = i < ends && i % 3 == 0;
        QCOMPARE(b.red(i), !recorded);
        QCOMPARE(b.text(i, ColFile), recorded ? QStringLiteral("C:\\v\\r%1.wav").arg(i) : QString());
        missing += recorded ? 0 : 1;
    }
    QCOMPARE(b.result.missing, missing);
    QCOMPARE(b.result.malformed, records - std::min(starts, ends));
}

// Three ways a path string can hold its data: its own text, a slice of an arena block, or a raw
// view over a local buffer.
void TestListBuilder::storeKeepsPaths_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text of its own") << "own";
    QTest::newRow("slices of one block") << "arena";
    QTest::newRow("raw data") << "raw";
}

// The store keeps a path where it lies instead of copying it: whatever the caller then
// does with its texts (drops them, or overwrites the buffer a raw text viewed), every
// row still reads its own path.
void TestListBuilder::storeKeepsPaths() {
    QFETCH(QString, kind);
    CallStore store;
    std::vector<CallStore::RowId> ids;
    {
        TextArena arena(64);
        char16_t raw[8][16];
        for (int i = 0; i < 8; ++i) {
            const QString text = QStringLiteral("C:\\v\\r%1.wav").arg(i);
            QString path;
            if (kind == QLatin1String("arena")) {
                path = arena.add(text);
            } else if (kind == QLatin1String("raw")) {
                // Copies the text with its terminating zero; 16 units hold the longest path,
                // C:\v\r7.wav, at 11 characters plus the zero.
                std::copy(text.utf16(), text.utf16() + text.size() + 1, raw[i]);
                // fromRawData makes path view raw[i] without a copy of its own.
                path = QString::fromRawData(reinterpret_cast<const QChar*>(raw[i]), text.size());
            } else {
                path = text;
            }
            CallStore::Row row;
            row.file = store.adoptFile(path);
            ids.push_back(store.appendRow(row));
        }
        // After the rows are stored, every raw buffer is overwritten, and at the closing brace the
        // arena is destroyed; the checks below then read each stored path.
        for (auto& units : raw)
            std::fill(std::begin(units), std::end(units), u'X');
    }
    CallRow extra;
    extra[ColFile] = QStringLiteral("C:\\v\\new.wav");
    // Prepending a row must not disturb the stored paths of the earlier rows.
    const CallStore::RowId top = store.prepend(extra);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(store.file(ids[size_t(i)]).toString(), QStringLiteral("C:\\v\\r%1.wav").arg(i));
    QCOMPARE(store.file(top).toString(), QStringLiteral("C:\\v\\new.wav"));
    // Changing one row's file must not reach a row whose path came from the same block.
    store.setText(ids[0], ColFile, QStringLiteral("C:\\w\\changed.wav"));
    QCOMPARE(store.file(ids[0]).toString(), QStringLiteral("C:\\w\\changed.wav"));
    QCOMPARE(store.file(ids[1]).toString(), QStringLiteral("C:\\v\\r1.wav"));
    // Row ids taken from the old store stay valid in the store it was moved into.
    CallStore moved = std::move(store);
    QCOMPARE(moved.file(ids[7]).toString(), QStringLiteral("C:\\v\\r7.wav"));
}

void TestListBuilder::abortAmidRows() {
    // The window closes while the rows are made, with thousands of records still unread:
    // the build stops at that breath and leaves the list as it was.
    HandOver lists;
    for (int i = 0; i < 20000; ++i) {
        lists.starts << startLine(QString::number(i));
        lists.ends << endLine(QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("r%1").arg(i));
    }
    CallStore previous;
    previous.append(CallRow{});
    bool abort = false;
    int breaths = 0;
    BuildEnv env;
    env.abort = &abort;
    env.breathe = [&] {
        if (++breaths == 3) abort = true; // the two before the rows pass
    };
    int lookups = 0;
    env.lookup = [&](const QString&) -> std::optional<BookEntry> {
        // A look-up a little before the rows' next breath outlasts a breathing interval,
        // so that the breath is due there, while the records read ahead wait for room.
        if (++lookups == 200) QTest::qSleep(80);
        return std::nullopt;
    };
    // Every record has a number, so lookup runs for each row, and the 200th call's sleep falls
    // while rows are being made.
    const BuildResult r = buildCalls(std::move(lists), env, previous);
    QCOMPARE(r.outcome, BuildResult::Aborted);
    // Exactly three breaths are expected: the build stops at the third instead of finishing the
    // remaining records first.
    QCOMPARE(breaths, 3);
    QCOMPARE(previous.size(), qsizetype(1));
}

// offLine decides first: when off-line, the login is shown even if the socket is still marked
// connected. On-line and connected sends the list request, and neither state leads to going
// off-line.
void TestListBuilder::reload_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("offLine");
    QTest::addColumn<int>("action");
    QTest::newRow("on-line") << true << false << int(ReloadAction::SendGetList);
    QTest::newRow("off-line") << false << true << int(ReloadAction::ShowLogin);
    QTest::newRow("off-line, socket still marked connected") << true << true << int(ReloadAction::ShowLogin);
    QTest::newRow("neither yet") << false << false << int(ReloadAction::GoOffline);
}

void TestListBuilder::reload() {
    QFETCH(bool, connected);
    QFETCH(bool, offLine);
    QTEST(int(reloadAction(connected, offLine)), "action");
}

// Runs the slots under a QCoreApplication without a GUI; the moc include supplies the Q_OBJECT
// code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestListBuilder)
#include "tst_listbuilder.moc"

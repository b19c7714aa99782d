// The export buttons and the export settings, driven on the real window with the

#include "FindChild.h"
// dialogs answered by the test. Workbooks are read back with xlrd, documents checked
// as written.
#include "Process.h"
#include "ReadBack.h"
#include "ZipEntries.h"

#include "app/core/RecorderClient.h"
#include "app/ui/ErrorHandler.h"
#include "app/ui/ExportActions.h"
#include "app/ui/MainWindow.h"
#include "calls/CallListModel.h"
#include "platform/Clock.h"
#include "platform/LongSteps.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;
using calls::CallRow;

namespace {

using testsupport::strings;

// Reads the workbook back through testsupport::readBack with the "xls" reader. The tests use the
// returned object's "rows", "red", "hidden" and "widths" keys, and treat an empty object as a
// failed read.
QJsonObject readXls(const QString& path) {
    return testsupport::readBack(QStringLiteral("xls"), {path});
}

// Builds one call from its index alone, so a test can rebuild the row it expects by calling it
// again with the same index. For example, i = 5 gives day 06 (1 + 5 % 9), time 10:05, number
// 06301000005, operator 1, port 6 and the first direction string, because 5 is odd.
CallRow call(int i, bool noRecording = false) {
    CallRow r;
    // The day runs from 01 to 09 and then wraps, since 1 + i % 9 never leaves that range.
    r[calls::ColDate] = QStringLiteral("2024. 03. %1.").arg(1 + i % 9, 2, 10, QLatin1Char('0'));
    r[calls::ColTime] = QStringLiteral("10:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    // The index is zero-padded to six digits, so numbers differ for every i below one million and
    // sort in index order.
    r[calls::ColNumber] = QStringLiteral("06301%1").arg(i, 6, 10, QLatin1Char('0'));
    r[calls::ColName] = QStringLiteral("Ügyfél Őrs %1").arg(i);
    r[calls::ColAddress] = QStringLiteral("Szeged, Fő tér %1.").arg(i);
    r[calls::ColOperator] = QString::number(i % 4);
    r[calls::ColDirection] = i % 2 ? QStringLiteral("Kimenö") : QStringLiteral("Bejövö");
    r[calls::ColPort] = QString::number(1 + i % 8);
    r[calls::ColFile] = QStringLiteral("D:\\Rec\\Voicelogs\\hívás%1.wav").arg(i);
    // Rows without a recording are the ones the xls test expects to be marked "red".
    r.noRecording = noRecording;
    return r;
}

// Fills the list with `n` calls, every third one without a recording.
void fill(MainWindow& w, int n) {
    // The whole store is built first and handed to the model in one replaceStore call, so the
    // model takes the full list at once.
    calls::CallStore store;
    store.reserve(n);
    for (int i = 0; i < n; ++i)
        store.append(call(i, i % 3 == 1));
    w.client().callList().model()->replaceStore(std::move(store));
}

// Holds the scripted answers to each prompt and a log of what each prompt was asked. The lambdas
// from answer() hold it by reference, so fields changed after answer() still take effect;
// failedExportKeepsTheProgramGoing relies on this when it changes path between exports.
struct Answers {
    QString path; // what the save dialog returns
    bool overwrite = true;
    // With the default Cancel, a long-list export stops unless a test picks another choice.
    LongListChoice longList = LongListChoice::Cancel;
    QString folder;
    // what was asked
    QStringList saveCalls; // filter|suffix|folder|name
    QStringList questions;
    int longListAsked = 0;
    QStringList folderCalls;
    QStringList opened;
};

// Replaces every prompt in the window's ExportActions with a lambda that logs its arguments into
// `a` and returns `a`'s answer. `a` is captured by reference, so it must outlive any export the
// window runs.
void answer(MainWindow& w, Answers& a) {
    ExportPrompts& p = w.exportActions()->prompts;
    p.saveFile = [&a](const QString& filter, const QString& suffix, const QString& folder,
                      const QString& name) {
        // The four arguments are joined with '|', so one string per call can be compared. An empty
        // folder shows as "||", as in documentExport.
        a.saveCalls << QStringList{filter, suffix, folder, name}.join(QLatin1Char('|'));
        return a.path;
    };
    p.confirm = [&a](const QString& text) {
        a.questions << text;
        return a.overwrite;
    };
    p.longList = [&a](qsizetype) {
        ++a.longListAsked;
        return a.longList;
    };
    p.chooseFolder = [&a](const QString& caption, const QString& title, const QString& folder) {
        a.folderCalls << QStringList{caption, title, folder}.join(QLatin1Char('|'));
        return a.folder;
    };
    // The open prompt records the path and always reports success.
    p.open = [&a](const QString& path) {
        a.opened << path;
        return true;
    };
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestExportActions : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Runs before each test. The fixed clock (10 March 2024) makes the proposed file name end in
    // "24_03_10". The presenter collects error texts into m_errors instead of showing a box, so
    // each test can check exactly which errors came up.
    void init() {
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        ErrorHandler::resetForTests();
        m_errors.clear();
        ErrorHandler::setPresenter([this](const QString&, const QString& text) { m_errors << text; });
    }
    // Puts the real clock and presenter back, so neither leaks into the next test.
    void cleanup() {
        Clock::clearFixed();
        ErrorHandler::setPresenter({});
    }
    void buttonsAndSettingsControls();
    void xlsHoldsTheListAsShown();
    void overwriteIsAsked_data();
    void overwriteIsAsked();
    void failedExportKeepsTheProgramGoing();
    void longListsAreNeverCutSilently_data();
    void longListsAreNeverCutSilently();
    void documentExport_data();
    void documentExport();
    void folderButtons_data();
    void folderButtons();
    void clickDuringLongStepWaits_data();
    void clickDuringLongStepWaits();
    void realDialogs();

  private:
    QStringList m_errors;
};

// Checks the export controls as the window builds them: tooltips and accessible names, tab focus,
// read-only folder edits, and their defaults (home folder for xls, empty for doc).
void TestExportActions::buttonsAndSettingsControls() {
    MainWindow w;
    auto* excel = w.findChild<QPushButton*>(QStringLiteral("Button_Excel"));
    auto* word = w.findChild<QPushButton*>(QStringLiteral("Button_Word"));
    QVERIFY(excel && word);
    QCOMPARE(excel->toolTip(), QStringLiteral("Export to XLS"));
    QCOMPARE(excel->accessibleName(), QStringLiteral("Export to XLS"));
    QCOMPARE(word->toolTip(), QStringLiteral("Export to DOC"));
    QCOMPARE(word->accessibleName(), QStringLiteral("Export to DOC"));
    // focusPolicy is a flag set, so this holds for any policy that includes tab focus.
    QVERIFY(excel->focusPolicy() & Qt::TabFocus);
    QVERIFY(word->focusPolicy() & Qt::TabFocus);
    QVERIFY(child<QLineEdit>(w, "Edit_xls")->isReadOnly());
    QVERIFY(child<QLineEdit>(w, "Edit_doc")->isReadOnly());
    QCOMPARE(child<QLineEdit>(w, "Edit_xls")->text(), QDir::homePath());
    QCOMPARE(child<QLineEdit>(w, "Edit_doc")->text(), QString());
    QCOMPARE(child<QCheckBox>(w, "CheckBox_XLSopen")->text(), QStringLiteral("XLS megnyitása mentés után"));
    QCOMPARE(child<QCheckBox>(w, "CheckBox_DOCopen")->text(), QStringLiteral("DOC megnyitása mentés után"));
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Btt_dirxls")));
    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("Btt_dirdoc")));
}

void TestExportActions::xlsHoldsTheListAsShown() {
    MainWindow w;
    fill(w, 6);
    calls::CallListModel* model = w.client().callList().model();
    // A filter shows rows 5, 1, 3 (in this order) out of six.
    model->setVisibleRows({5, 1, 3}, calls::ColNumber, Qt::DescendingOrder);
    // The address column is widened so the sheet's column widths can be shown to follow the grid.
    child<QTableView>(w, "StringGrid_Calls")->setColumnWidth(calls::ColAddress, 400);
    QTemporaryDir dir;
    Answers a;
    a.path = dir.filePath(QStringLiteral("lista.xls"));
    answer(w, a);
    // The xls folder edit supplies the folder that the save dialog proposes, which shows up in
    // saveCalls.
    child<QLineEdit>(w, "Edit_xls")->setText(dir.path());
    child<QCheckBox>(w, "CheckBox_XLSopen")->setChecked(true);
    w.findChild<QPushButton*>(QStringLiteral("Button_Excel"))->click();

    // Exactly one save prompt: filter, suffix, the folder from Edit_xls, and the default name
    // built from the fixed date.
    QCOMPARE(
        a.saveCalls,
        QStringList{
            QStringLiteral("Excel files (*.xls)|xls|%1|Drevan híváslista 24_03_10.xls").arg(dir.path())});
    QVERIFY(a.questions.isEmpty());
    QCOMPARE(m_errors, QStringList());
    // With the open box ticked, the saved file is opened once.
    QCOMPARE(a.opened, QStringList{a.path});
    const QJsonObject got = readXls(a.path);
    QVERIFY(!got.isEmpty());
    const QJsonArray rows = got[QStringLiteral("rows")].toArray();
    // Four rows are the header plus the three visible calls; the filtered-out rows 0, 2 and 4 are
    // not written.
    QCOMPARE(rows.size(), 4);
    // The header has nine titles; model column 0 is not written, so every sheet column sits one
    // left of its model column.
    QCOMPARE(strings(rows[0]), (QStringList{"Dátum", "Idő", "Telefonszám", "Név", "Cím", "Kezelö", "Irány",
                                            "Port", "Fájlnév"}));
    const int order[] = {5, 1, 3};
    for (int r = 0; r < 3; ++r) {
        const CallRow c = call(order[r]);
        QCOMPARE(strings(rows[r + 1]), QStringList(c.cells.begin() + 1, c.cells.end()));
        // Worked through: 5 % 3 = 2, 1 % 3 = 1 and 3 % 3 = 0, so only the second data row (call 1,
        // no recording) is red.
        QCOMPARE(got[QStringLiteral("red")].toArray()[r + 1].toBool(), order[r] % 3 == 1);
    }
    // Sheet column 8 is "Fájlnév", the file column, which is hidden in the sheet just as it is in
    // the grid.
    QCOMPARE(got[QStringLiteral("hidden")].toArray(), QJsonArray{8});
    const QJsonArray widths = got[QStringLiteral("widths")].toArray();
    QVERIFY(widths[4].toInt() > 1.5 * widths[3].toInt()); // "Cím" as the user widened it
    // Exporting must leave the grid's file column hidden.
    QVERIFY(child<QTableView>(w, "StringGrid_Calls")->isColumnHidden(calls::ColFile));
}

void TestExportActions::overwriteIsAsked_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the old file") << false;
    QTest::newRow("yes replaces it") << true;
}

void TestExportActions::overwriteIsAsked() {
    QFETCH(bool, yes);
    MainWindow w;
    fill(w, 3);
    QTemporaryDir dir;
    Answers a;
    a.path = dir.filePath(QStringLiteral("régi.xls"));
    a.overwrite = yes;
    {
        QFile old(a.path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older workbook");
    }
    answer(w, a);
    // The slot is called directly, without the button.
    w.exportActions()->XLSexport_Click();
    // The question joins its two lines with \r; realDialogs shows the real box displaying it as a
    // line break.
    QCOMPARE(a.questions, QStringList{QStringLiteral("A %1 már létezik!\rMégis felülírja?").arg(a.path)});
    // "No" leaves the old bytes in place, and "yes" replaces them with a workbook whose first
    // header cell is checked below.
    QCOMPARE(bytesOf(a.path) == "an older workbook", !yes);
    if (yes)
        QCOMPARE(strings(readXls(a.path)[QStringLiteral("rows")].toArray()[0]).value(0),
                 QStringLiteral("Dátum"));
    QCOMPARE(m_errors, QStringList());
}

void TestExportActions::failedExportKeepsTheProgramGoing() {
    MainWindow w;
    fill(w, 3);
    QTemporaryDir dir;
    Answers a;
    answer(w, a);
    // A folder that does not exist, then a read-only old file the user agreed to replace.
    a.path = dir.filePath(QStringLiteral("nincs/lista.xls"));
    // The target folder does not exist, so creating the file fails and exactly one error reaches
    // the presenter.
    w.exportActions()->XLSexport_Click();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(QStringLiteral("Cannot create file")), qPrintable(m_errors[0]));
    // Second case: a doc export onto a read-only file. overwrite defaults to true, so the replace
    // question is answered yes.
    a.path = dir.filePath(QStringLiteral("védett.doc"));
    {
        QFile old(a.path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    QFile::setPermissions(a.path, QFile::ReadOwner);
    w.exportActions()->WORDexport_click();
    // The second failure is reported as well, and the protected file keeps its bytes.
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(bytesOf(a.path), QByteArray("kept"));
    // Not the kind of error that ends the program without saving.
    QVERIFY(!ErrorHandler::writeFailed());
    QVERIFY(!w.writeFailed());
    // Only the protected file is left in the folder; no partly written file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("védett.doc")});
}

void TestExportActions::longListsAreNeverCutSilently_data() {
    QTest::addColumn<LongListChoice>("choice");
    QTest::addColumn<int>("savedRows"); // data rows in the file; -1: nothing saved
    QTest::newRow("cancel") << LongListChoice::Cancel << -1;
    // 65535 data rows plus the header make 65536, the row limit of the .xls format.
    QTest::newRow("first rows") << LongListChoice::FirstRows << 65535;
    // Choosing xlsx keeps all 65540 calls.
    QTest::newRow("xlsx") << LongListChoice::Xlsx << 65540;
}

void TestExportActions::longListsAreNeverCutSilently() {
    QFETCH(LongListChoice, choice);
    QFETCH(int, savedRows);
    MainWindow w;
    // 65540 calls are five more than the .xls cut keeps, so the long-list question must come up.
    fill(w, 65540);
    QTemporaryDir dir;
    Answers a;
    a.longList = choice;
    answer(w, a);
    // The answered path carries the extension of the format the choice leads to.
    const QString ext = choice == LongListChoice::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
    a.path = dir.filePath(QStringLiteral("hosszú.") + ext);
    w.exportActions()->XLSexport_Click();
    // The question is asked exactly once, whatever the answer.
    QCOMPARE(a.longListAsked, 1);
    // On cancel, the save dialog is never shown and no file is written.
    if (savedRows < 0) {
        QVERIFY(a.saveCalls.isEmpty());
        QVERIFY(!QFile::exists(a.path));
        return;
    }
    QCOMPARE(a.saveCalls.size(), 1);
    QVERIFY2(a.saveCalls[0].startsWith(QStringLiteral("Excel files (*.%1)|%1|").arg(ext)),
             qPrintable(a.saveCalls[0]));
    QVERIFY(a.saveCalls[0].endsWith(QStringLiteral("Drevan híváslista 24_03_10.") + ext));
    QCOMPARE(m_errors, QStringList());
    // Reads the file in Python with xlrd, with a 300000 ms timeout, printing the row count and the
    // last row's column 2, which is the phone number column in the sheet.
    const testsupport::ProcessResult p = testsupport::runProcess(
        testsupport::python(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                        "print(s.nrows); print(s.cell_value(s.nrows - 1, 2))"),
         a.path},
        300000);
    QVERIFY2(p.succeeded(), qPrintable(p.describe()));
    const QStringList out = QString::fromUtf8(p.out).split(QLatin1Char('\n'));
    // The row count includes the header. For first rows, 65535 + 1 = 65536.
    QCOMPARE(out.value(0).toInt(), savedRows + 1);
    // With no filter or sort, rows keep store order, so the last saved row is call(savedRows - 1);
    // for first rows that is call(65534).
    QCOMPARE(out.value(1), call(savedRows - 1)[calls::ColNumber]);
    if (choice == LongListChoice::Xlsx) { // packed as fast as the export library packs it anywhere
        const std::vector<testsupport::ZipEntry> parts = testsupport::zipEntries(a.path);
        QVERIFY(!parts.empty());
        for (const testsupport::ZipEntry& e : parts)
            QVERIFY2(testsupport::deflatedAtLevel1(e), qPrintable(e.name));
    }
}

void TestExportActions::documentExport_data() {
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("opened after saving") << true;
    QTest::newRow("not opened") << false;
}

void TestExportActions::documentExport() {
    QFETCH(bool, openAfter);
    MainWindow w;
    fill(w, 4);
    QTemporaryDir dir;
    Answers a;
    a.path = dir.filePath(QStringLiteral("lista.doc"));
    answer(w, a);
    child<QCheckBox>(w, "CheckBox_DOCopen")->setChecked(openAfter);
    // Records which grid columns are hidden, to show the doc export leaves them exactly as found.
    QVector<bool> hiddenBefore;
    for (int c = 0; c < calls::ColumnCount; ++c)
        hiddenBefore << child<QTableView>(w, "StringGrid_Calls")->isColumnHidden(c);
    w.findChild<QPushButton*>(QStringLiteral("Button_Word"))->click();
    // The second export targets the same path, so it meets the file from the first export.
    w.exportActions()->WORDexport_click(); // a second export onto the first
    // The folder field is empty because Edit_doc starts empty.
    QCOMPARE(a.saveCalls.value(0), QStringLiteral("Word files (*.doc)|doc||Drevan híváslista 24_03_10.doc"));
    QCOMPARE(a.questions.size(), 1); // the second export asked before replacing the first
    QCOMPARE(m_errors, QStringList());
    // The file is opened after each of the two exports, or not at all.
    QCOMPARE(a.opened, openAfter ? (QStringList{a.path, a.path}) : QStringList());
    QVector<bool> hiddenAfter;
    for (int c = 0; c < calls::ColumnCount; ++c)
        hiddenAfter << child<QTableView>(w, "StringGrid_Calls")->isColumnHidden(c);
    QCOMPARE(hiddenAfter, hiddenBefore);
    const QByteArray doc = bytesOf(a.path);
    // The document is written as RTF.
    QVERIFY(doc.startsWith("{\\rtf1"));
    QCOMPARE(doc.count("\\row"), 5);                                      // header and four calls
    QCOMPARE(doc.count("\\cell\\"), 5 * calls::ColumnCount);              // the empty first column included
    QVERIFY(doc.contains("Voicelogs\\\\h\\u237\\'edv\\u225\\'e1s3.wav")); // the recording column's path
}

void TestExportActions::folderButtons_data() {
    QTest::addColumn<bool>("xls");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("xls") << true << false;
    QTest::newRow("doc") << false << false;
    QTest::newRow("cancelled") << true << true;
}

void TestExportActions::folderButtons() {
    QFETCH(bool, xls);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    // Points the settings store at an ini file in the temporary folder before the window is built,
    // so what the button saves can be read back.
    qputenv("DREVAN_REGISTRY_USER", QFile::encodeName(dir.filePath(QStringLiteral("registry.ini"))));
    MainWindow w;
    Answers a;
    // An empty folder stands for a cancelled folder dialog.
    a.folder = cancel ? QString() : dir.filePath(QStringLiteral("mentések"));
    answer(w, a);
    QLineEdit* edit = xls ? child<QLineEdit>(w, "Edit_xls") : child<QLineEdit>(w, "Edit_doc");
    const QString before = edit->text();
    // The doc-open box is ticked so the saved settings can be seen to include it
    // (opDOC=dword:00000001).
    child<QCheckBox>(w, "CheckBox_DOCopen")->setChecked(true);
    w.findChild<QPushButton*>(xls ? QStringLiteral("Btt_dirxls") : QStringLiteral("Btt_dirdoc"))->click();
    const QString title = xls ? QStringLiteral("Válassza ki az alapértelmezett XLS mentési könyvtárat.")
                              : QStringLiteral("Válassza ki az alapértelmezett DOC mentési könyvtárat.");
    // The folder dialog gets the fixed caption, the per-format title, and the edit's current text
    // as its starting folder.
    QCOMPARE(a.folderCalls,
             QStringList{QStringLiteral("Tallózás a mappák között...|%1|%2").arg(title, before)});
    const QString stored = QString::fromUtf8(bytesOf(dir.filePath(QStringLiteral("registry.ini"))));
    if (cancel) {
        QCOMPARE(edit->text(), before);
        // On cancel, nothing is stored; bytesOf gives empty text whether the ini file is empty or
        // missing.
        QVERIFY(stored.isEmpty());
    } else {
        QCOMPARE(edit->text(), a.folder);
        QVERIFY2(stored.contains(a.folder), qPrintable(stored));
        // Saving the folder stores the open checkboxes along with it.
        QVERIFY2(stored.contains(QStringLiteral("opDOC=dword:00000001")), qPrintable(stored));
    }
    QCOMPARE(m_errors, QStringList());
    qunsetenv("DREVAN_REGISTRY_USER");
}

void TestExportActions::clickDuringLongStepWaits_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("step"); // StepKind of the pause that sees the click
    QTest::addColumn<int>("pause");
    // The click lands at the third pause (index 2) of the list build itself.
    QTest::newRow("xls, amid the build") << "Button_Excel" << int(StepKind::ListBuild) << 2;
    QTest::newRow("doc, amid the build") << "Button_Word" << int(StepKind::ListBuild) << 2;
    QTest::newRow("xls, as the new list is filtered") << "Button_Excel" << int(StepKind::Filtering) << 0;
    QTest::newRow("doc, as the new list is filtered") << "Button_Word" << int(StepKind::Filtering) << 0;
}

// An export clicked while a list build (or its filtering) lets the window breathe
// saves the list that build ends with, never the old one or one half built.
void TestExportActions::clickDuringLongStepWaits() {
    QFETCH(QString, button);
    QFETCH(int, step);
    QFETCH(int, pause);
    // Every look at the clock finds a pause due: the steps pause wherever they may.
    Pacer::setClock([] {
        static qint64 t = 0;
        return t += Pacer::kIntervalMs;
    });
    // Restores the real clock on every exit, including a failed check.
    const auto restoreClock = qScopeGuard([] { Pacer::setClock({}); });

    MainWindow w;
    fill(w, 5);                                                      // the list before the build
    // The line-1 filter is set before the build, so the new list has to be filtered when the build
    // ends.
    w.client().callList().filterSelect(calls::FilterMenu::Lines, 1); // "Vonal 1" only
    constexpr int kCalls = 1200;
    calls::HandOver lists;
    QStringList shown; // the numbers the finished build shows
    for (int i = 0; i < kCalls; ++i) {
        const QString number = QStringLiteral("0630%1").arg(i, 5, 10, QLatin1Char('0'));
        const int line = 1 + i % 2;
        // Each call is given as a start record and an end record; the end record carries the line
        // and the recording name.
        lists.starts << QStringLiteral("S,0,0,10:%1,T: %2,x,2024. 03. 10.")
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .arg(number);
        lists.ends << QStringLiteral("E,%1,2,x,rec%2").arg(line).arg(i);
        // Only line-1 numbers are kept, and they are added in ascending order, which the sorted
        // sheet numbers are compared against.
        if (line == 1) shown << number;
    }

    QTemporaryDir dir;
    Answers a;
    const bool xls = button == QStringLiteral("Button_Excel");
    a.path = dir.filePath(xls ? QStringLiteral("lista.xls") : QStringLiteral("lista.doc"));
    answer(w, a);
    StepGate& gate = w.client().gate();
    bool busyAtSave = true;
    // Wraps the scripted save answer to note whether the gate was still busy when the save dialog
    // came up.
    const auto saveFile = w.exportActions()->prompts.saveFile; // the answer set above
    w.exportActions()->prompts.saveFile = [&](const QString& f, const QString& s, const QString& d,
                                              const QString& n) {
        busyAtSave = gate.isBusy();
        return saveFile(f, s, d, n);
    };
    bool clicked = false;
    int savedAtClick = -1;
    // Runs at every pause with its kind and index. It clicks once, at the chosen pause;
    // std::exchange makes later matches return at once.
    gate.pauseHook = [&](StepKind kind, int n) {
        if (int(kind) != step || n != pause || std::exchange(clicked, true)) return;
        w.findChild<QPushButton*>(button)->click();
        // The save count right after the click returns. Zero shows the click was deferred rather
        // than run inside the step.
        savedAtClick = int(a.saveCalls.size());
    };
    // The build runs right here, and the hook fires from inside it.
    w.client().callList().buildCallList(std::move(lists), 0xFFFFFFFFu, false);
    // Cleared so the hook, which holds references to locals, cannot fire after the build.
    gate.pauseHook = nullptr;
    QVERIFY(clicked);
    QCOMPARE(savedAtClick, 0); // the click waited for the step
    // The deferred export runs from the event loop, so this waits for it.
    QTRY_COMPARE(a.saveCalls.size(), 1);
    QVERIFY(!busyAtSave);
    // The grid shows only the filtered calls.
    QCOMPARE(child<QTableView>(w, "StringGrid_Calls")->model()->rowCount(), int(shown.size()));
    QCOMPARE(m_errors, QStringList());

    if (xls) {
        const QJsonArray rows = readXls(a.path)[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), shown.size() + 1);
        QStringList saved;
        for (qsizetype r = 1; r < rows.size(); ++r)
            saved << strings(rows[r]).value(calls::ColNumber - 1);
        // Sorted because the grid's order need not match the order of the build.
        saved.sort();
        QCOMPARE(saved, shown);
    } else {
        const QByteArray doc = bytesOf(a.path);
        QCOMPARE(doc.count("\\row"), shown.size() + 1); // the header and every call shown
        for (const QString& number : shown)
            QVERIFY2(doc.contains(number.toLatin1()), qPrintable(number));
        QVERIFY(!doc.contains("063000001")); // a call of line 2
    }
}

// The dialogs the user sees: the save dialog without its own overwrite question and
// without a title, the overwrite question's two lines, the folder dialog's caption and title.
void TestExportActions::realDialogs() {
    MainWindow w;
    // The real prompts, built for this window rather than scripted.
    const ExportPrompts p = defaultExportPrompts(&w);
    QTemporaryDir dir;
    QString seen;
    // Schedules a zero-delay timer that runs once the prompt's modal dialog is in its event loop.
    // It records what `check` finds and rejects the dialog so the prompt returns; with no modal
    // dialog it records "no dialog".
    auto inspect = [&](auto check) {
        QTimer::singleShot(0, &w, [&, check] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                seen = QStringLiteral("no dialog");
                return;
            }
            check(modal);
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
    };
    inspect([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        if (!d) return; // `seen` stays empty: compared below
        // Title, default suffix, filters, the no-confirm-overwrite option and the proposed file
        // name, joined with '|'.
        seen = QStringList{d->windowTitle(), d->defaultSuffix(), d->nameFilters().join(QLatin1Char(';')),
                           QString::number(d->testOption(QFileDialog::DontConfirmOverwrite)),
                           QFileInfo(d->selectedFiles().value(0)).fileName()}
                   .join(QLatin1Char('|'));
    });
    // A rejected save dialog gives an empty path.
    QCOMPARE(p.saveFile(QStringLiteral("Excel files (*.xls)"), QStringLiteral("xls"), dir.path(),
                        QStringLiteral("Drevan híváslista 24_03_10.xls")),
             QString());
    // No title of our own: the dialog shows its default one.
    QCOMPARE(seen, QStringLiteral("Save As|xls|Excel files (*.xls)|1|Drevan híváslista 24_03_10.xls"));

    inspect([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        seen = box->text();
    });
    // Rejecting the question box counts as "no".
    QVERIFY(!p.confirm(QStringLiteral("A x már létezik!\rMégis felülírja?")));
    // The \r in the question is shown as a line break.
    QCOMPARE(seen, QStringLiteral("A x már létezik!\nMégis felülírja?"));

    inspect([&](QWidget* modal) {
        // The folder dialog shows its title in a label named FolderDialogTitle and its caption as
        // the window title.
        auto* title = modal->findChild<QLabel*>(QStringLiteral("FolderDialogTitle"));
        if (!title) return;
        seen = modal->windowTitle() + QLatin1Char('|') + title->text();
    });
    QCOMPARE(p.chooseFolder(QStringLiteral("Tallózás a mappák között..."), QStringLiteral("Válassza ki."),
                            dir.path()),
             QString());
    QCOMPARE(seen, QStringLiteral("Tallózás a mappák között...|Válassza ki."));
}

// QTEST_MAIN creates the QApplication that the widgets and dialogs need.
QTEST_MAIN(TestExportActions)
#include "tst_exportactions.moc"

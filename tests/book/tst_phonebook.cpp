// The phone book: the look-up and its index, automatic rows, the "Vissza" propagation,
// the file handling and the model (the Tbook.bin format itself: tst_bookformat.cpp).
#include "BookRows.h"
#include "FileRights.h"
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

} // namespace

class TestPhoneBook : public QObject {
    Q_OBJECT
  private Q_SLOTS:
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

void TestPhoneBook::findInGrid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Rows: 1 "111" Anna Pécs; 2 "222" Béla Győr; 3 "111" Cili Eger; 4 "Anna" Dóra Szeged; 5 "" Üres Vác;
    // 6 "444" with neither name nor address (an automatic row)
    QTest::newRow("number") << "222" << 1 << 2 << "Béla"
                            << "Győr";
    QTest::newRow("unknown number") << "333" << -1 << -1 << ""
                                    << "";
    QTest::newRow("known, nothing beside it") << "444" << 1 << 6 << ""
                                              << "";
    QTest::newRow("twice: top-most") << "111" << 1 << 1 << "Anna"
                                     << "Pécs";
    QTest::newRow("number column first") << "anna" << 1 << 4 << "Dóra"
                                         << "Szeged";
    QTest::newRow("only a name") << "béla" << 2 << 2 << "Győr"
                                 << "";
    QTest::newRow("only an address") << "EGER" << 3 << 3 << ""
                                     << "";
    QTest::newRow("accented case") << "ÜRES" << 2 << 5 << "Vác"
                                   << "";
    QTest::newRow("whole cell only") << "11" << -1 << -1 << ""
                                     << "";
    QTest::newRow("empty matches nothing") << "" << -1 << -1 << ""
                                           << "";
    QTest::newRow("header not searched") << "Telefonszám" << -1 << -1 << ""
                                         << "";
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
            book.setCell(1 + rng.bounded(3), 1 + rng.bounded(book.rowCount() - 1),
                         rng.bounded(4) ? any() : QString());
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
    QCOMPARE(
        own,
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).absoluteFilePath(QStringLiteral("ZEMKO/Tbook.bin")));
    QVERIFY(QFileInfo(own).dir().exists());
    QTemporaryDir dir;
    drevan::paths::setDriveRoot(u'C', dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Drevan/Sys"));
    QCOMPARE(PhoneBook::bookFilePath(QStringLiteral("C:\\drevan\\SYS\\")),
             dir.path() + "/Drevan/Sys/Tbook.bin");
    QCOMPARE(PhoneBook::bookFilePath(QStringLiteral("C:\\Drevan\\Sys")),
             dir.path() + "/Drevan/Sys/Tbook.bin");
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
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"Tbook.bin"})); // no temporaries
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
    // A folder the user may not write to (root too loses its rights over permissions).
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool failed = false;
    {
        testsupport::WithoutFileRights plainUser;
        QVERIFY(plainUser.active());
        failed = saveFails(dir.path());
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    for (int i = 0; i < 100; ++i)
        book.insertNumberAtTop(QString::number(i));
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

/*
 * Tests how PathSets picks the active folder set from connection events, which set goes to the
 * settings file at close, and how ShowActivePaths lays out a path list. It also tests how machine
 * and export values are read from and written to a registry store kept as an ini-style file. Each
 * test builds a fresh PathSets, or a store in a QTemporaryDir, so no test depends on another. The
 * event strings in the data tables fix the order in which the PathSets calls are made. The three
 * sets are told apart by ProgPath alone.
 */
#include "config/PathSets.h"
#include "config/RegistrySettings.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace drevan;

namespace {

// Writes the bytes over any existing file. QVERIFY can only end this helper, not the calling test,
// so a failed open is recorded but the caller goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns a store already loaded with the given text. QVERIFY needs a void function, so a store
// that cannot be loaded stops the whole run with qFatal instead.
RegistryFile machineStore(const QString& path, const QByteArray& content) {
    writeAll(path, content);
    RegistryFile r(path);
    if (!r.load()) qFatal("the test's registry store cannot be read");
    return r;
}

// Only ProgPath is set, so the tests can tell the drevan, remote and stored sets apart by that one
// field.
FPathList marked(const QString& tag) {
    FPathList p;
    p.ProgPath = tag;
    return p;
}

} // namespace

class TestPathSets : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void choiceOfActiveSet_data();
    void choiceOfActiveSet();
    void pathSectionAtClose_data();
    void pathSectionAtClose();
    void pathTable();
    void checkDrevanKey_data();
    void checkDrevanKey();
    void checkDrevanKeyWrongType();
    void exportValuesRoundTrip_data();
    void exportValuesRoundTrip();
    void exportValuesDefaults();
    void refusedExportWriteIsReported();
};

// Events, one letter each: F first showing, O connection opened, C closed,
// P server folders converted, A access applied while connected, a access applied off-line.
void TestPathSets::choiceOfActiveSet_data() {
    QTest::addColumn<bool>("drevanIsOk");
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("expected");
    using W = PathSets::Which;
    // Expected sets are kept as int so the column needs no metatype for Which. The rows show the
    // rules: before the first showing only the stored set is active; an open connection chooses
    // remote whether or not drevan is installed; closing goes back to stored even when installed;
    // access applied off-line chooses drevan only when drevanIsOk.
    QTest::newRow("before first showing") << true << "" << int(W::Stored);
    QTest::newRow("first showing, installed") << true << "F" << int(W::Drevan);
    QTest::newRow("first showing, not installed") << false << "F" << int(W::Stored);
    QTest::newRow("opened") << false << "FO" << int(W::Remote);
    QTest::newRow("login accepted") << true << "FOPA" << int(W::Remote);
    QTest::newRow("closed after login") << true << "FOPAC" << int(W::Stored);
    QTest::newRow("failed connection, installed") << true << "Fa" << int(W::Drevan);
    QTest::newRow("failed connection, not installed") << false << "Fa" << int(W::Stored);
    QTest::newRow("closed then off-line, installed") << true << "FOCa" << int(W::Drevan);
}

void TestPathSets::choiceOfActiveSet() {
    QFETCH(bool, drevanIsOk);
    QFETCH(QString, events);
    QFETCH(int, expected);
    PathSets sets;
    sets.drevan = marked(QStringLiteral("drevan"));
    sets.remote = marked(QStringLiteral("remote"));
    sets.stored = marked(QStringLiteral("stored"));
    sets.drevanIsOk = drevanIsOk;
    // Each letter is one call, made in string order; a letter the switch does not list is skipped.
    for (QChar e : events) {
        switch (e.toLatin1()) {
        case 'F':
            sets.firstShowing();
            break;
        case 'O':
            sets.connectionOpened();
            break;
        case 'C':
            sets.connectionClosed();
            break;
        case 'P':
            sets.remotePathsConverted();
            break;
        case 'A':
            sets.accessApplied(true);
            break;
        case 'a':
            sets.accessApplied(false);
            break;
        }
    }
    QCOMPARE(int(sets.activeSet()), expected);
    // Indexing by the expected value relies on Which listing Drevan, Remote and Stored in that
    // order, from 0.
    const char* names[] = {"drevan", "remote", "stored"};
    QCOMPARE(sets.active().ProgPath, QString::fromLatin1(names[expected]));
    // The active set is the set itself, not a copy.
    sets.active().LostCalls = QStringLiteral("changed");
    // Reading through a const reference checks that the const overload of active() returns the
    // same object the change went into.
    const PathSets& view = sets;
    QCOMPARE(view.active().LostCalls, QStringLiteral("changed"));
}

void TestPathSets::pathSectionAtClose_data() {
    QTest::addColumn<bool>("drevanIsOk");
    QTest::addColumn<bool>("serverSentFolders");
    QTest::addColumn<bool>("connectedAtClose");
    QTest::addColumn<QString>("written");
    // The remote set is written only when the server sent folders and the connection is still open
    // at close. The drevan set is not written even when installed, and a disconnect before close
    // falls back to stored.
    QTest::newRow("never connected, not installed") << false << false << false << "stored";
    QTest::newRow("never connected, installed") << true << false << false << "stored";
    QTest::newRow("connected at close") << false << true << true << "remote";
    QTest::newRow("disconnected before close") << true << true << false << "stored";
}

void TestPathSets::pathSectionAtClose() {
    QFETCH(bool, drevanIsOk);
    QFETCH(bool, serverSentFolders);
    QFETCH(bool, connectedAtClose);
    QFETCH(QString, written);
    PathSets sets;
    sets.drevan = marked(QStringLiteral("drevan"));
    sets.remote = marked(QStringLiteral("remote"));
    sets.stored = marked(QStringLiteral("stored"));
    sets.drevanIsOk = drevanIsOk;
    sets.firstShowing();
    if (serverSentFolders) {
        sets.connectionOpened();
        // markRemoteFilled stands for the server folders arriving; remoteFilledThisRun must still
        // report it after the connection closes, as the last row shows.
        sets.markRemoteFilled();
        sets.accessApplied(true);
        if (!connectedAtClose) sets.connectionClosed();
    }
    QCOMPARE(sets.remoteFilledThisRun(), serverSentFolders);
    QCOMPARE(sets.forSettingsFile().ProgPath, written);
}

void TestPathSets::pathTable() {
    FPathList p;
    p.ProgPath = QStringLiteral("C:\\Prog");
    p.SystemDir = QStringLiteral("C:\\Sys");
    p.PathMaster = QStringLiteral("C:\\M");
    p.PathSlave = QStringLiteral("C:\\S");
    p.TBookPath = QStringLiteral("C:\\Book");
    p.LostCalls = QStringLiteral("C:\\Lost");
    p.DefaultVoicePath = QStringLiteral("never shown");
    p.deriveRecordPaths();
    // The table has twelve entries, here and for an empty list alike: the six folders, the two
    // record paths, the type name at index 8 and three empty cells. DefaultVoicePath has no entry.
    QCOMPARE(ShowActivePaths(p),
             (QStringList{"C:\\Prog", "C:\\Sys", "C:\\M", "C:\\S", "C:\\Book", "C:\\Lost",
                          "C:\\M\\Voicelogs\\", "C:\\S\\Voicelogs\\", "FPathList", "", "", ""}));
    const QStringList empty = ShowActivePaths(FPathList{});
    QCOMPARE(empty.size(), 12);
    QCOMPARE(empty.at(8), QStringLiteral("FPathList"));
}

void TestPathSets::checkDrevanKey_data() {
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("expected"); // Sys, Prog, Master, Slave, RecM, RecS, Book, Lost
    // With no store, drevanIsOk stays false and SystemDir and ProgPath keep their earlier values.
    QTest::newRow("no store") << QByteArray() << false << QStringList{"keep", "keep", "", "", "", "", "", ""};
    QTest::newRow("other key only") << QByteArray("[\\Software\\Other]\nSysPath=x\n") << false
                                    << QStringList{"keep", "keep", "", "", "", "", "", ""};
    // In a full installation TBookPath and LostCalls both take SysPath, and the record paths are
    // derived from PathMaster and PathSlave.
    QTest::newRow("full installation")
        << QByteArray("[\\Software\\DrevanMaster]\nSysPath=C:\\Drevan\\Sys\nProgram=C:\\Drevan\n"
                      "PathMaster=D:\\Master\nPathSlave=D:\\Slave\n")
        << true << QStringList{"C:\\Drevan\\Sys",
                               "C:\\Drevan",
                               "D:\\Master",
                               "D:\\Slave",
                               "D:\\Master\\Voicelogs\\",
                               "D:\\Slave\\Voicelogs\\",
                               "C:\\Drevan\\Sys",
                               "C:\\Drevan\\Sys"};
    // Key and value names match regardless of case. A found key counts as installed even when
    // values are missing, and each missing value clears its field, so the two "keep" entries
    // become empty.
    QTest::newRow("key of another case, values missing")
        << QByteArray("[\\software\\drevanmaster]\nPATHMASTER=D:\\M\n") << true
        << QStringList{"", "", "D:\\M", "", "D:\\M\\Voicelogs\\", "", "", ""};
}

void TestPathSets::checkDrevanKey() {
    QFETCH(QByteArray, store);
    QFETCH(bool, installed);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    // An empty row writes no file, and the store is built without calling load().
    RegistryFile machine = store.isEmpty() ? RegistryFile(path) : machineStore(path, store);
    PathSets sets;
    sets.drevan.SystemDir = QStringLiteral("keep");
    sets.drevan.ProgPath = QStringLiteral("keep");
    // DefaultVoicePath is not one of the registry values, so checkDrevanKey must leave it as set
    // here.
    sets.drevan.DefaultVoicePath = QStringLiteral("untouched");
    sets.checkDrevanKey(machine);
    QCOMPARE(sets.drevanIsOk, installed);
    const FPathList& d = sets.drevan;
    QCOMPARE((QStringList{d.SystemDir, d.ProgPath, d.PathMaster, d.PathSlave, d.RecordPath_M, d.RecordPath_S,
                          d.TBookPath, d.LostCalls}),
             expected);
    QCOMPARE(d.DefaultVoicePath, QStringLiteral("untouched"));

    // The same through the machine store the environment names.
    if (!store.isEmpty()) {
        // The earlier value is saved first so it can be put back once CheckDrevanKey has read the
        // store the variable names.
        const QByteArray saved = qgetenv("DREVAN_REGISTRY_MACHINE");
        qputenv("DREVAN_REGISTRY_MACHINE", path.toLocal8Bit());
        FPathList viaEnv;
        QCOMPARE(CheckDrevanKey(viaEnv), installed);
        qputenv("DREVAN_REGISTRY_MACHINE", saved);
        // Field values are compared only for installed rows; for the others only the returned flag
        // is checked.
        if (installed) QCOMPARE(viaEnv.PathMaster, d.PathMaster);
    }
}

void TestPathSets::checkDrevanKeyWrongType() {
    // The odd value reads as empty and is named for the report; the installation and its
    // other values are kept, so the start-up goes on with them.
    QTemporaryDir dir;
    // PathMaster holds a dword where a string is expected.
    RegistryFile machine = machineStore(
        dir.filePath(QStringLiteral("registry.ini")),
        "[\\Software\\DrevanMaster]\nSysPath=C:\\Sys\nPathMaster=dword:00000001\nPathSlave=D:\\S\n");
    PathSets sets;
    sets.drevan.SystemDir = QStringLiteral("before");
    // The return value lists the names of values of the wrong type, here only PathMaster.
    QCOMPARE(sets.checkDrevanKey(machine), QStringList{QStringLiteral("PathMaster")});
    QVERIFY(sets.drevanIsOk);
    QCOMPARE(sets.drevan.SystemDir, QStringLiteral("C:\\Sys"));
    QCOMPARE(sets.drevan.TBookPath, QStringLiteral("C:\\Sys"));
    QVERIFY(sets.drevan.PathMaster.isEmpty());
    // RecordPath_M is derived from the emptied PathMaster, so it is empty too.
    QVERIFY(sets.drevan.RecordPath_M.isEmpty());
    QCOMPARE(sets.drevan.PathSlave, QStringLiteral("D:\\S"));
    // wrongTypeError turns the names into a Registry error whose message quotes the name in single
    // quotes.
    const AppError e = wrongTypeError({QStringLiteral("PathMaster")});
    QCOMPARE(e.kind(), AppError::Kind::Registry);
    QVERIFY(e.message().contains(QStringLiteral("'PathMaster'")));
}

void TestPathSets::exportValuesRoundTrip_data() {
    QTest::addColumn<bool>("drevanIsOk");
    QTest::addColumn<QString>("key");
    // When installed, the values go under DrevanMaster; when not installed, under DrevanLister.
    // The key column names where the values must land.
    QTest::newRow("installed") << true << "\\Software\\DrevanMaster";
    QTest::newRow("not installed") << false << "\\Software\\DrevanLister";
}

void TestPathSets::exportValuesRoundTrip() {
    QFETCH(bool, drevanIsOk);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    // A key already in the store must survive the save, which shows that Save_RegData merges into
    // the store rather than replacing it.
    writeAll(path, "[\\Software\\Keep]\nOther=1\n");
    ExportSettings values;
    // Non-ASCII text and a UNC path check that the strings come back unchanged.
    values.toDOC = QStringLiteral("/home/ügyfél/doc");
    values.toXLS = QStringLiteral("\\\\SRV\\share\\xls");
    values.opDOC = true;
    const Status saved = Save_RegData(values, drevanIsOk, path);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));

    RegistryFile store(path);
    QVERIFY(store.load());
    QVERIFY(store.keyExists(QStringLiteral("\\Software\\Keep")));
    QCOMPARE(store.readString(key, QStringLiteral("toDOC")).value(), std::optional<QString>(values.toDOC));
    QCOMPARE(store.readString(key, QStringLiteral("toXLS")).value(), std::optional<QString>(values.toXLS));
    // Flags are stored as dwords: opDOC set true gives 1, and opXLS left false gives 0.
    QCOMPARE(store.readDword(key, QStringLiteral("opDOC")).value(), std::optional<quint32>(1));
    QCOMPARE(store.readDword(key, QStringLiteral("opXLS")).value(), std::optional<quint32>(0));

    // Reading back with the same flag must give the whole struct, which compares by value.
    QCOMPARE(loadExportSettings(drevanIsOk, path), values);
    // A change of installation still finds the values under the other key.
    QCOMPARE(loadExportSettings(!drevanIsOk, path), values);
}

void TestPathSets::exportValuesDefaults() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    ExportSettings expected;
    // toXLS defaults to the home folder; every other field keeps its default-constructed value.
    expected.toXLS = QDir::homePath();
    QCOMPARE(defaultExportSettings(), expected);
    // A missing store is not an error: defaults come back and the load counts as complete.
    QCOMPARE(loadExportSettings(false, path), expected);
    ExportLoad status;
    QCOMPARE(loadExportSettings(false, path, &status), expected);
    QVERIFY(status.complete());
    // Values of the wrong type are passed over and named, the rest is read.
    writeAll(path, "[\\Software\\DrevanLister]\ntoDOC=dword:00000001\nopXLS=dword:00000001\nopDOC=yes\n");
    expected.opXLS = true;
    QCOMPARE(loadExportSettings(false, path, &status), expected);
    QCOMPARE(status.wrongType, (QStringList{QStringLiteral("toDOC"), QStringLiteral("opDOC")}));
    QVERIFY(!status.complete());
    // A store that cannot be read: defaults, and not complete.
    const QString folder = dir.filePath(QStringLiteral("dir.ini"));
    // A folder with the store's name exists but cannot be read as a file, which gives defaults
    // with storeReadable false.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    QCOMPARE(loadExportSettings(false, folder, &status), defaultExportSettings());
    QVERIFY(!status.storeReadable);
    QVERIFY(!status.complete());
}

void TestPathSets::refusedExportWriteIsReported() {
    QTemporaryDir dir;
    // A plain file where a folder is needed makes the store path impossible to create, so the save
    // must fail with a Registry error and a message.
    writeAll(dir.filePath(QStringLiteral("plainfile")), "x");
    const Status refused =
        Save_RegData(ExportSettings{}, false, dir.filePath(QStringLiteral("plainfile/registry.ini")));
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
    QCOMPARE(refused.failure().kind, AppError::Kind::Registry);
    // A store that exists but cannot be read is not replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    // The error names the failed read, and afterwards the path is still the folder, not a new
    // store.
    const Status unreadable = Save_RegData(ExportSettings{}, false, dir.filePath(QStringLiteral("dir.ini")));
    QVERIFY(!unreadable);
    QVERIFY(unreadable.error().contains(QStringLiteral("Cannot read")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("dir.ini"))).isDir());
}

QTEST_GUILESS_MAIN(TestPathSets)
#include "tst_pathsets.moc"

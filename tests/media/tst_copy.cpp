/*
 * Tests copyProposal, which names a copy "Copy_" plus the source's file name, and copyRecording,
 * which copies or replaces a target. Each failure case checks that the previous target survives,
 * that the error carries a reason, and that no temporary file is left in the folder. A full disk
 * is simulated with a file-size limit on the process.
 */
#include "FileRights.h"
#include "media/RecordingCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace drevan::media;

class TestCopy : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void proposal_data();
    void proposal();
    void copiesAndReplaces();
    void failuresLeaveTheTargetAlone_data();
    void failuresLeaveTheTargetAlone();
    void fullDisk();

  private:
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestCopy::proposal_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows") << "D:\\Rec\\Voicelogs\\a.wav"
                             << "Copy_a.wav";
    // Only the part after the last separator is kept, for both '\\' and '/'.
    QTest::newRow("network") << "\\\\SRV\\C\\Rec\\call0815.wav"
                             << "Copy_call0815.wav";
    QTest::newRow("native") << "/mnt/rec/b.wav"
                            << "Copy_b.wav";
    // A drive letter without a separator still ends at the colon.
    QTest::newRow("drive only") << "C:x.wav"
                                << "Copy_x.wav";
}

void TestCopy::proposal() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(copyProposal(path), name);
}

void TestCopy::copiesAndReplaces() {
    QTemporaryDir dir;
    const QString src = dir.filePath("a.wav"), dst = dir.filePath("Copy_a.wav");
    // A byte pattern of i × 7 makes a chunk that is missing or moved show up as a mismatch.
    QByteArray big(300000, 'x');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    write(src, big);
    QVERIFY(copyRecording(src, dst).ok());
    QCOMPARE(read(dst), big);
    // A shorter existing target must be replaced completely, not overwritten in place.
    write(dst, "old");
    QVERIFY(copyRecording(src, dst).ok());
    QCOMPARE(read(dst), big);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left
}

void TestCopy::failuresLeaveTheTargetAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("vanished source") << "source";
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("target folder missing") << "nofolder";
    QTest::newRow("target is a folder") << "folder";
}

void TestCopy::failuresLeaveTheTargetAlone() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString src = dir.filePath("a.wav");
    QString targetDir = dir.filePath("out");
    QVERIFY(QDir().mkpath(targetDir));
    QString dst = targetDir + "/Copy_a.wav";
    write(src, "new recording");
    write(dst, "old copy");
    if (kind == "source") QFile::remove(src);
    // Owner may read and enter, but not create files.
    if (kind == "readonly") QFile::setPermissions(targetDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (kind == "nofolder") dst = dir.filePath("nope/Copy_a.wav");
    if (kind == "folder") {
        // The target path is an existing directory.
        dst = dir.filePath("out");
    }
    drevan::Status copied;
    {
        // Root writes into read-only folders: it does without that right here.
        testsupport::WithoutFileRights plainUser;
        // Without this, a root run would write into the read-only folder and the case would prove
        // nothing.
        QVERIFY(plainUser.active());
        copied = copyRecording(src, dst);
    }
    QVERIFY(!copied);
    QVERIFY2(copied.error().contains('\n'), qPrintable(copied.error())); // what and why
    if (kind != "folder" && kind != "nofolder") QCOMPARE(read(dst), QByteArray("old copy"));
    // Write access is restored so the listing and QTemporaryDir's cleanup work.
    QFile::setPermissions(targetDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(QDir(targetDir).entryList(QDir::Files), QStringList{"Copy_a.wav"}); // no temporary left
}

// A disk that fills up half-way: a file-size limit makes writes fail as a full disk does.
void TestCopy::fullDisk() {
    QTemporaryDir dir;
    const QString src = dir.filePath("a.wav"), dst = dir.filePath("Copy_a.wav");
    write(src, QByteArray(400000, 'a'));
    write(dst, "old copy");
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Below the source's 400000 bytes, so the copy fails part-way through.
    small.rlim_cur = 100000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const drevan::Status copied = copyRecording(src, dst);
    // The limit is restored before any check, so a failing QVERIFY cannot return with it still
    // set.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!copied);
    // The cause as the system names it.
    QVERIFY2(copied.error().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(copied.error()));
    QCOMPARE(read(dst), QByteArray("old copy"));
    // Only the source and the old copy remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TestCopy)
#include "tst_copy.moc"

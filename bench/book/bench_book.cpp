// Phone book and lost calls at scale: a generated 100 000-row book is saved, loaded and
// looked up a million times; a list build of a million calls adds its unknown numbers;
// the "Vissza" propagation runs over a million call rows; a lost.csv of 100 000 lines is
// loaded and sorted. Each step prints its seconds and the peak resident memory so far.
#include "book/BookModels.h"
#include "book/GridStream.h"
#include "book/LostCalls.h"
#include "book/PhoneBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace drevan::book;

namespace {
rusage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}
double cpuSeconds() {
    const rusage u = usage();
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and CPU seconds (the CPU figure holds on a busy machine), peak memory so far.
double cpuAtStart = 0;
// `goal`: the step's goal in seconds (0: none), judged only where `judged` (the size the
// goal is set for).
void report(const char* step, QElapsedTimer& t, double goal = 0, bool judged = true) {
    const double cpu = cpuSeconds();
    const double wall = t.nsecsElapsed() / 1e9;
    QByteArray verdict;
    if (goal > 0)
        verdict = "goal <= " + QByteArray::number(goal) +
                  (!judged ? QByteArray(" s at the full book: not judged at this size")
                           : QByteArray(" s: ") + (wall <= goal ? "met" : "missed"));
    std::printf("%-50s %7.3f s wall %7.3f s cpu   peak %7.1f MiB  %s\n", step, wall, cpu - cpuAtStart,
                usage().ru_maxrss / 1024.0, verdict.constData());
    std::fflush(stdout);
    t.restart();
    cpuAtStart = cpu;
}

QString number(int i) {
    return QStringLiteral("+36 %1 %2").arg(20 + i % 50).arg(1000000 + i * 7);
}

// A book file of `rows` data rows: numbers, most with names and addresses.
QByteArray bookFile(int rows) {
    Grid g(PhoneBook::ColumnCount, rows + 1);
    g.setCell(1, 0, QStringLiteral("Telefonszám"));
    g.setCell(2, 0, QStringLiteral("Név"));
    g.setCell(3, 0, QStringLiteral("Cím"));
    for (int r = 1; r <= rows; ++r) {
        g.setCell(1, r, number(r));
        if (r % 3) g.setCell(2, r, QStringLiteral("Kovács Béla %1").arg(r));
        if (r % 5) g.setCell(3, r, QStringLiteral("Budapest, Fő utca %1.").arg(r));
    }
    return writeGridStream(g);
}

struct Calls : NameAddressTarget {
    QStringList numbers, names, addresses;
    int rowCount() const override { return int(numbers.size()); }
    QString numberAt(int row) const override { return numbers[row]; }
    void setNameAddress(int row, const QString& n, const QString& a) override {
        names[row] = n;
        addresses[row] = a;
    }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The file's row index is 16 bits wide: 65 535 data rows under the header is the
    // largest book that can be stored, and the reader accepts no more.
    int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : PhoneBook::MaxRows - 1;
    if (rows < 2 || rows > PhoneBook::MaxRows - 1) {
        std::printf("rows must be 2..%d (the file's limit); using %d\n", PhoneBook::MaxRows - 1,
                    PhoneBook::MaxRows - 1);
        rows = PhoneBook::MaxRows - 1;
    }
    const bool fullBook = rows == PhoneBook::MaxRows - 1; // the size the goals are set for
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    cpuAtStart = cpuSeconds();

    PhoneBook book;
    PhoneBookModel model(&book);
    {
        QFile f(dir.filePath(QStringLiteral("seed.bin")));
        f.open(QIODevice::WriteOnly);
        f.write(bookFile(rows));
    }
    report("generate", t);

    BookLoadResult r = book.loadFile(dir.filePath(QStringLiteral("seed.bin")));
    report(qPrintable(QStringLiteral("load Tbook.bin (%1 rows, %2)")
                          .arg(book.rowCount() - 1)
                          .arg(r.complete ? "ok" : "damaged")),
           t, 0.5, fullBook);

    if (!book.saveFile(dir.filePath(QStringLiteral("Tbook.bin")))) return 1;
    report(qPrintable(
               QStringLiteral("save Tbook.bin (%1 MiB)")
                   .arg(QFileInfo(dir.filePath(QStringLiteral("Tbook.bin"))).size() / 1048576.0, 0, 'f', 1)),
           t, 0.5, fullBook);

    QRandomGenerator rng(7);
    QStringList queries;
    queries.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        queries << number(int(rng.bounded(rows * 2)) + 1); // half of them miss
    t.restart();
    cpuAtStart = cpuSeconds();
    int hits = 0;
    for (const QString& q : std::as_const(queries))
        if (book.entryFor(q)) ++hits;
    report(qPrintable(QStringLiteral("1 000 000 look-ups (%1 hits)").arg(hits)), t, 0.5, fullBook);

    // A list build: a million calls against a book of half the size; each call is looked
    // up, unknown numbers become rows on top until the book is full.
    for (QString& q : queries)
        q = number(int(rng.bounded(rows * 3)) + 1);
    book.loadBytes(bookFile(rows / 2));
    t.restart();
    cpuAtStart = cpuSeconds();
    int added = 0;
    for (const QString& n : std::as_const(queries)) {
        if (!book.entryFor(n) && book.insertNumberAtTop(n)) ++added;
    }
    model.flushPendingRows();
    report(qPrintable(QStringLiteral("build: 1 000 000 calls, %1 rows added").arg(added)), t);

    Calls calls;
    for (int i = 0; i < 1000000; ++i)
        calls.numbers << number(int(rng.bounded(rows * 2)) + 1);
    calls.names = calls.addresses = QStringList(calls.numbers.size());
    t.restart();
    cpuAtStart = cpuSeconds();
    book.setTBookChanged(true);
    const int updated = book.propagateToCallList(calls);
    report(qPrintable(QStringLiteral("Vissza over 1 000 000 call rows (%1 updated)").arg(updated)), t);

    QByteArray csv;
    for (int i = 0; i < 100000; ++i)
        csv += QStringLiteral("%1. %2. %3.;%4:%5;%6;;;%7\r\n")
                   .arg(2000 + i % 25)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 24)
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(number(i))
                   .arg(1 + i % 8)
                   .toLatin1();
    QFile lf(dir.filePath(QStringLiteral("lost.csv")));
    lf.open(QIODevice::WriteOnly);
    lf.write(csv);
    lf.close();
    t.restart();
    cpuAtStart = cpuSeconds();
    LostCalls lost;
    const LostLoadResult lr = lost.Button_LoadLostCallsClick(dir.path());
    report(qPrintable(QStringLiteral("lost.csv: load and sort %1 lines (%2)")
                          .arg(lost.rowCount() - 1)
                          .arg(lr.loaded ? "ok" : "failed")),
           t);
    return 0;
}

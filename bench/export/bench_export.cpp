// Exports of big call lists: .xls, .doc and .xlsx of 10^5 rows, .xlsx of 10^6 rows.
// Each case runs in a child process of its own; the memory figure is the peak resident
// size during the export above what the list itself holds (the peak is reset with
// /proc/self/clear_refs once the list is built).
//
//   bench_export                 every case
//   bench_export ROWS FORMAT     one case (FORMAT: xls, doc, xlsx)
#include "BenchCalls.h"
#include "calls/CallStore.h"
#include "export/CallListTable.h"
#include "export/ExportFile.h"
#include "export/XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace drevan;
using namespace drevan::calls;
using exporting::Format;

namespace {

long statusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

int runCase(int rows, Format format) {
    QElapsedTimer t;
    t.start();
    const CallStore store = benchcalls::generate(rows);
    const std::vector<CallStore::RowId> visible = store.idsInOrder();
    const qint64 buildMs = t.elapsed();
    const long listKiB = statusKiB("VmRSS:");
    const exporting::CallListTable table(store, visible, benchcalls::columns(), 21);
    // An .xls holds 65 535 rows: the user's choice "the first 65 535 rows".
    const exporting::FirstRows limited(table, exporting::maxDataRows(format));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Drevan híváslista.") + exporting::extension(format));
    resetPeak();
    const double cpuBefore = cpuSeconds();
    t.restart();
    const drevan::Status saved = exporting::saveTable(format, limited, path);
    const double secs = t.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const long peakKiB = statusKiB("VmHWM:");
    if (!saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error()));
        return 1;
    }
    // minizip marks the deflate level in each entry's general-purpose flag (bits 1 and 2 both
    // set: level 1); the first entry's local header starts the file.
    QString packed;
    bool fastDeflate = true;
    if (format == Format::Xlsx) {
        QFile f(path);
        const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
        const int flags = head.size() == 8 ? (uchar(head[6]) | uchar(head[7]) << 8) : -1;
        fastDeflate = flags >= 0 && (flags & 6) == 6;
        packed = flags < 0          ? QStringLiteral("  deflate: unreadable")
                 : (flags & 6) == 6 ? QStringLiteral("  deflate: level 1")
                                    : QStringLiteral("  deflate: flags %1, not level 1").arg(flags);
    }
    std::printf(
        "%8d rows -> .%-4s %8lld rows written  %6.3f s (cpu %6.3f s)  file %7.1f MiB  peak above the list "
        "%6.1f MiB"
        "  (list: %.1f MiB, built in %.2f s)%s\n",
        rows, qPrintable(exporting::extension(format)), static_cast<long long>(limited.rowCount()), secs, cpu,
        QFileInfo(path).size() / 1048576.0, (peakKiB - listKiB) / 1024.0, listKiB / 1024.0, buildMs / 1000.0,
        qPrintable(packed));
    // The goals: any format at 10^5 rows within 1 s; .xlsx at 10^6 rows within 8 s and
    // 300 MiB above the list.
    if (rows == 100000)
        std::printf("         goal <= 1 s at 10^5 rows: %s\n", secs <= 1.0 ? "met" : "missed");
    else if (rows == 1000000 && format == Format::Xlsx)
        std::printf("         goal <= 8 s and <= 300 MiB above the list at 10^6 rows: time %s, memory %s\n",
                    secs <= 8.0 ? "met" : "missed", (peakKiB - listKiB) / 1024.0 <= 300 ? "met" : "missed");
    else
        std::printf("         goals are set for 10^5 rows (and 10^6 for .xlsx): not judged at this size\n");
    std::fflush(stdout);
    return fastDeflate ? 0 : 1; // measured at a level the export never uses
}

Format formatOf(const QString& name) {
    return name == QLatin1String("doc")    ? Format::Doc
           : name == QLatin1String("xlsx") ? Format::Xlsx
                                           : Format::Xls;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2) return runCase(args[0].toInt(), formatOf(args[1]));
    const std::pair<int, const char*> cases[] = {
        {100000, "xls"}, {100000, "doc"}, {100000, "xlsx"}, {1000000, "xlsx"}};
    int failed = 0;
    for (const auto& [rows, format] : cases) {
        const pid_t pid = fork();
        if (pid == 0) _exit(runCase(rows, formatOf(QLatin1String(format))));
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed ? 1 : 0;
}

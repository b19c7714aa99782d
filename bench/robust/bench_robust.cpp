// Hostile input, measured: a server frame that never ends (memory held per byte
// received, and after the drop or close), and a settings file of many sections (parse
// time). Run by hand: bench_robust [MEGABYTES] [SECTIONS]  (default 150 and 40000).
#include "config/IniFile.h"
#include "link/LineFramer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Resident memory now and at its peak, in MiB, as the kernel counts them.
double statusMiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
double rss() {
    return statusMiB("VmRSS:");
}
double peak() {
    return statusMiB("VmHWM:");
}

// The goals: the memory of an unfinished frame goes when the connection closes, and a
// frame over the limit is dropped rather than held.
void endlessFrame(qint64 megabytes, qint64 capBytes, const char* label) {
    drevan::link::LineFramer framer;
    framer.setLimits(capBytes, 0);
    QByteArray chunk;
    for (int i = 0; i < 6000; ++i)
        chunk += "12345678\r\n"; // short lines: the worst case per byte
    const double before = rss();
    QElapsedTimer t;
    t.start();
    framer.feed("data:\r\n");
    qint64 fed = 0;
    while (fed < megabytes << 20) {
        framer.feed(chunk);
        fed += chunk.size();
    }
    const double during = rss();
    const int dropped = framer.takeDroppedFrames();
    framer.reset();
    const double after = rss();
    std::printf("%s: fed %lld MiB in %.2f s; resident +%.0f MiB while held (%.2f bytes per byte received), "
                "+%.0f MiB after the close; frames dropped: %d\n",
                label, (long long)(fed >> 20), t.elapsed() / 1000.0, during - before,
                (during - before) * 1048576.0 / double(fed), after - before, dropped);
    // Judged from 100 MiB on: below it, what the allocator keeps for reuse is of the
    // order of what was fed.
    const bool givenBack = after - before <= 2.0; // MiB
    const char* verdict =
        megabytes < 100 ? "not judged at this size"
        : capBytes > 0
            ? (dropped == 1 && givenBack && during - before <= double(capBytes >> 20) * 2 + 2 ? "met"
                                                                                              : "missed")
            : (givenBack ? "met" : "missed");
    std::printf("  goal: %s: %s\n",
                capBytes > 0 ? "the over-limit frame dropped and its memory given back"
                             : "the memory given back at the close",
                verdict);
}

} // namespace

int main(int argc, char** argv) {
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 150;
    const int sections = argc > 2 ? QByteArray(argv[2]).toInt() : 40000;

    endlessFrame(megabytes, 0, "endless frame, default limits");
    endlessFrame(megabytes, megabytes << 19, "endless frame, limit at half of it");

    QByteArray ini;
    for (int i = 0; i < sections; ++i)
        ini += "[Section" + QByteArray::number(i) + "]\r\nKey=" + QByteArray::number(i) + "\r\n\r\n";
    QElapsedTimer t;
    t.start();
    drevan::IniFile file;
    file.parse(ini);
    std::printf("settings file of %d sections (%lld KiB): parsed in %.3f s, %lld sections\n", sections,
                (long long)(ini.size() >> 10), t.elapsed() / 1000.0, (long long)file.sections().size());
    std::printf("peak resident: %.0f MiB\n", peak());
    return 0;
}

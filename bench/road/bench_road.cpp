// The off-line road end to end, as the window runs it when no server answers: the local
// search reads the recorder's folders, the reply processor hands the records over, the
// list builder makes the rows (names from a full phone book) and the filters list them.
// Then filter changes and header sorts on the finished list.
//
// Every size runs in a child process of its own, so that its peak memory (ru_maxrss) is
// its own; the data set is written by another child before, and only when the cache
// does not hold it yet. Besides wall-clock and CPU seconds, each step shows the resident
// memory after it (VmRSS), its growth over the step and the high-water mark (VmHWM).
//
// The figures are taken with a warm page cache (the data set was written or read
// recently); a cold cache adds the disk's own time to the two reading steps.
#include "DemoData.h"
#include "FakeView.h"
#include "app/core/RecorderClient.h"
#include "book/PhoneBook.h"
#include "calls/CallList.h"
#include "calls/LocalSearch.h"
#include "calls/RecordLine.h"
#include "config/PathList.h"
#include "link/HandOverSink.h"
#include "link/ReplyProcessor.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace drevan;
using namespace drevan::calls;

namespace {

// The data sets are made for one fixed day, so that every run lists the same calls.
const QDate kToday(2026, 12, 12);
constexpr std::uint64_t kSeed = 1;
constexpr int kDays = 365;
// A row index of Tbook.bin is 16 bits wide: 65 536 rows with the header, so 65 535 names.
constexpr int kBookRows = book::PhoneBook::MaxRows - 1;

// Goals of the road at a million calls.
constexpr double kGoalRoadSeconds = 3.0;
constexpr double kGoalPeakMiB = 1024.0;
constexpr double kGoalStepSeconds = 0.3;
constexpr double kGoalRatio = 12.0;

struct Memory {
    long rssKiB = 0;
    long hwmKiB = 0;
};

Memory memoryNow() {
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) m.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        if (line.startsWith("VmHWM:")) m.hwmKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return m;
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss; // KiB on Linux
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QString loadText() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll().trimmed());
}

double mib(long kib) {
    return double(kib) / 1024.0;
}

struct Step {
    QString name;
    double wall = 0;
    double cpu = 0;
    Memory after;
    long growthKiB = 0;
    QString note;
};

class Steps {
  public:
    // `note` describes the outcome; it is asked after the step has run.
    template <class F, class N> Step& run(const QString& name, F&& f, N&& note) {
        const Memory before = memoryNow();
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        f();
        Step s;
        s.wall = double(t.nsecsElapsed()) / 1e9;
        s.cpu = cpuSeconds() - cpu0;
        s.name = name;
        s.after = memoryNow();
        s.growthKiB = s.after.rssKiB - before.rssKiB;
        s.note = note();
        m_steps.push_back(s);
        return m_steps.back();
    }
    const std::vector<Step>& all() const { return m_steps; }
    double wall(const QString& name) const {
        for (const Step& s : m_steps)
            if (s.name == name) return s.wall;
        return 0;
    }

  private:
    std::vector<Step> m_steps;
};

// What one size reports to the parent for the summary.
struct Summary {
    int calls = 0;
    double ioFloor = 0;
    double road = 0;
    double search = 0;
    double reply = 0;
    double build = 0;
    double worstFilter = 0;
    double worstSort = 0;
    long peakKiB = 0;
    int rows = 0;
    // The same road through the client's core, as the window runs it (display, lost
    // calls, its own phone book), in a process of its own.
    double clientRoad = 0;
    long clientPeakKiB = 0;
};

struct ClientSummary {
    double road = 0;
    long peakKiB = 0;
    int rows = 0;
};

QString dataDir(const QString& cache, int calls) {
    return QDir(cache).filePath(QString::number(calls));
}

QString markerPath(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("bench-road.ok"));
}

QByteArray markerText(int calls) {
    return QStringLiteral("calls=%1 seed=%2 days=%3 today=%4 wav=empty\n")
        .arg(calls)
        .arg(kSeed)
        .arg(kDays)
        .arg(kToday.toString(Qt::ISODate))
        .toUtf8();
}

bool dataReady(const QString& dir, int calls) {
    QFile f(markerPath(dir));
    return f.open(QIODevice::ReadOnly) && f.readAll() == markerText(calls);
}

// Writes the data set; the marker is written last, so a set cut short is made again.
int generate(const QString& dir, int calls) {
    struct statvfs fs {};
    if (QDir().mkpath(dir) && statvfs(QFile::encodeName(dir).constData(), &fs) == 0) {
        const unsigned long long freeInodes = fs.f_favail;
        const unsigned long long needed = static_cast<unsigned long long>(calls) + kDays * 4 + 64;
        std::printf("data set of %d calls: writing %s (about %llu files; %llu inodes free)\n", calls,
                    qPrintable(dir), needed, freeInodes);
        if (freeInodes != 0 && needed > freeInodes) {
            std::printf("  not enough free inodes for the zero-length recordings\n");
            return 1;
        }
    }
    std::fflush(stdout);
    QFile::remove(markerPath(dir));
    demo::DemoOptions o;
    o.outDir = dir;
    o.calls = calls;
    o.days = kDays;
    o.seed = kSeed;
    o.today = kToday;
    o.wavMode = demo::WavMode::Empty;
    o.force = true;
    QElapsedTimer t;
    t.start();
    try {
        const demo::DemoSummary s = demo::generateDemoData(o);
        std::printf("  %d calls, %d recordings, %d without recording, %d record files, in %.1f s\n", s.calls,
                    s.recordings, s.withoutRecording, s.recordFiles, double(t.elapsed()) / 1000.0);
    } catch (const AppError& e) {
        std::printf("  failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    QFile marker(markerPath(dir));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(markerText(calls)) < 0) return 1;
    return 0;
}

// The numbers the data set's callers ring from: the generator draws them from a pool
// made by its seed, so a factory with the same seed meets them all soon.
QStringList callerNumbers() {
    demo::CallFactory factory(kSeed);
    QSet<QString> seen;
    for (int i = 0; i < 20000; ++i) {
        const demo::DemoCall c = factory.makeCall(kToday, QTime(9, 0));
        if (c.number != unknownNumberText()) seen.insert(c.number);
    }
    QStringList numbers(seen.begin(), seen.end());
    numbers.sort();
    return numbers;
}

// A full book: every row a name, every second caller of the data set among them,
// spread over the book; the others are not in it and cannot be added any more.
int fillBook(book::PhoneBook& pb, const QStringList& callers) {
    QStringList known;
    for (qsizetype i = 0; i < callers.size(); i += 2)
        known << callers[i];
    const QSet<QString> all(callers.begin(), callers.end());
    const qsizetype spacing = kBookRows / (known.size() + 1);
    int filler = 0;
    auto nextFiller = [&] {
        QString n;
        do {
            n = QStringLiteral("0600%1").arg(filler++, 7, 10, QLatin1Char('0'));
        } while (all.contains(n));
        return n;
    };
    // Row 1 is there from the start, empty; the rest come in above it.
    pb.setCell(book::PhoneBook::NumberColumn, 1, nextFiller());
    qsizetype nextKnown = 0;
    for (int i = 1; i < kBookRows; ++i) {
        const bool placeKnown = nextKnown < known.size() && i % spacing == 0;
        pb.insertNumberAtTop(placeKnown ? known[nextKnown++] : nextFiller());
    }
    for (int r = 1; r < pb.rowCount(); ++r) {
        pb.setCell(book::PhoneBook::NameColumn, r, QStringLiteral("Ügyfél %1").arg(r));
        pb.setCell(book::PhoneBook::AddressColumn, r, QStringLiteral("Budapest, Fő utca %1.").arg(r));
    }
    return int(nextKnown);
}

void listFolder(const QString& native, qint64& entries) {
    DIR* d = opendir(QFile::encodeName(native).constData());
    if (!d) return;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++entries;
    closedir(d);
}

int runSize(int calls, const QString& dir, int reportFd) {
    Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
    std::printf("\n== %d calls (%s); load average %s\n", calls, qPrintable(dir), qPrintable(loadText()));

    FPathList paths;
    paths.PathMaster = QDir(dir).filePath(QLatin1String(demo::kMasterFolder));
    paths.PathSlave = QDir(dir).filePath(QLatin1String(demo::kSlaveFolder));
    paths.deriveRecordPaths();

    Steps steps;
    book::PhoneBook phoneBook;
    int knownInBook = 0;
    const QStringList callers = callerNumbers();
    steps.run(
        QStringLiteral("phone book: 65535 rows (setup)"), [&] { knownInBook = fillBook(phoneBook, callers); },
        [&] { return QStringLiteral("%1 of %2 caller numbers in it").arg(knownInBook).arg(callers.size()); });

    // The floor: the same bytes and folder entries, without parsing or keeping anything.
    qint64 bytes = 0;
    qint64 recordFiles = 0;
    steps.run(
        QStringLiteral("floor: read record files"),
        [&] {
            for (const QString& folder : recordFolders(paths)) {
                const QDir d(paths::toNative(folder));
                for (const QString& name :
                     d.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Unsorted)) {
                    QFile f(d.filePath(name));
                    if (f.open(QIODevice::ReadOnly)) bytes += f.readAll().size();
                    ++recordFiles;
                }
            }
        },
        [&] {
            return QStringLiteral("%1 files, %2 MiB")
                .arg(recordFiles)
                .arg(double(bytes) / 1048576.0, 0, 'f', 1);
        });
    qint64 entries = 0;
    steps.run(
        QStringLiteral("floor: list Voicelogs (readdir)"),
        [&] {
            for (const QString& folder : recordingFolders(paths))
                listFolder(paths::toNative(folder), entries);
        },
        [&] { return QStringLiteral("%1 entries").arg(entries); });
    // Nothing else runs before the road: a step that filled and freed the heap would spare
    // the road the page faults of its first touch of fresh memory, which a starting
    // client pays.
    // The road.
    int breaths = 0;
    int refused = 0;
    CallList list;
    CallList::Services services;
    services.breathe = [&] {
        ++breaths;
        QCoreApplication::processEvents();
    };
    services.lookup = [&](const QString& number) { return phoneBook.entryFor(number); };
    services.addToBook = [&](const QString& number) {
        if (!phoneBook.insertNumberAtTop(number)) ++refused;
    };
    list.setServices(services);

    LocalSearchHooks hooks;
    hooks.breathe = [&] {
        ++breaths;
        QCoreApplication::processEvents();
        return true;
    };
    std::optional<QStringList> reply;
    link::HandOverSink sink(0xFFFFFFFFu);
    BuildResult built;
    QElapsedTimer road;
    road.start();
    steps.run(
        QStringLiteral("road: LocalSearch"),
        [&] {
            Result<std::optional<QStringList>> found = LocalSearch(paths, hooks);
            if (found)
                reply = std::move(found.value());
            else
                std::printf("%s\n", qPrintable(found.error()));
        },
        [&] { return QStringLiteral("%1 reply lines").arg(reply ? reply->size() : 0); });
    if (!reply) {
        std::printf("no record files in %s\n", qPrintable(dir));
        return 1;
    }
    steps.run(
        QStringLiteral("road: ReplyProcessor"),
        [&] {
            link::ReplyProcessor processor(sink);
            processor.process(std::move(*reply));
            reply.reset();
        },
        [&] {
            return QStringLiteral("%1 records, %2 recordings")
                .arg(sink.lists.starts.size())
                .arg(sink.lists.audioFiles.size());
        });
    steps.run(
        QStringLiteral("road: buildCallList+filter"),
        [&] {
            if (sink.buildRequested) built = list.buildCallList(std::move(sink.lists), 0xFFFFFFFFu, false);
        },
        [&] {
            return QStringLiteral("%1 rows, %2 red, %3 malformed, %4 not added (book full)")
                .arg(built.rows)
                .arg(built.missing)
                .arg(built.malformed)
                .arg(refused);
        });
    const double roadSeconds = double(road.nsecsElapsed()) / 1e9;
    const long roadPeak = peakKiB();
    Summary sum;
    sum.calls = calls;
    sum.rows = list.listedCount();

    // Changes on the finished list.
    const std::vector<std::pair<QString, std::function<void()>>> filters = {
        {QStringLiteral("filter: Bejövö"), [&] { list.filterSelect(FilterMenu::Direction, 1); }},
        {QStringLiteral("filter: + Vonal 3"), [&] { list.filterSelect(FilterMenu::Lines, 3); }},
        {QStringLiteral("filter: Vonal back to Mind"), [&] { list.filterSelect(FilterMenu::Lines, 0); }},
        {QStringLiteral("filter: Irány back to Mind"), [&] { list.filterSelect(FilterMenu::Direction, 0); }},
        {QStringLiteral("filterActivate (same filters)"), [&] { list.filterActivate(); }},
    };
    for (const auto& [name, f] : filters) {
        steps.run(name, f, [&] { return QStringLiteral("%1 listed").arg(list.listedCount()); });
        sum.worstFilter = std::max(sum.worstFilter, steps.all().back().wall);
    }
    const std::vector<std::pair<QString, std::function<void()>>> sorts = {
        {QStringLiteral("sort: Telefonszám asc"), [&] { list.model()->sort(ColNumber, Qt::AscendingOrder); }},
        {QStringLiteral("sort: Telefonszám desc"),
         [&] { list.model()->sort(ColNumber, Qt::DescendingOrder); }},
        {QStringLiteral("sort: Port asc"), [&] { list.model()->sort(ColPort, Qt::AscendingOrder); }},
        {QStringLiteral("sort: Dátum desc"), [&] { list.model()->sort(ColDate, Qt::DescendingOrder); }},
    };
    for (const auto& [name, f] : sorts) {
        steps.run(name, f, [&] { return QStringLiteral("%1 rows").arg(list.model()->rowCount()); });
        sum.worstSort = std::max(sum.worstSort, steps.all().back().wall);
    }

    std::printf("%-34s %8s %8s %9s %9s %9s  %s\n", "step", "wall s", "cpu s", "RSS MiB", "+RSS MiB",
                "HWM MiB", "");
    // Padded as text: printf counts the bytes of "ö", not the letters.
    for (const Step& s : steps.all())
        std::printf("%s %8.3f %8.3f %9.1f %+9.1f %9.1f  %s\n", qPrintable(s.name.leftJustified(34)), s.wall,
                    s.cpu, mib(s.after.rssKiB), mib(s.growthKiB), mib(s.after.hwmKiB), qPrintable(s.note));
    std::printf(
        "road end to end: %.3f s, peak RSS %.1f MiB at its end (ru_maxrss); %d breaths; load average %s\n",
        roadSeconds, mib(roadPeak), breaths, qPrintable(loadText()));

    sum.ioFloor = steps.wall(QStringLiteral("floor: read record files")) +
                  steps.wall(QStringLiteral("floor: list Voicelogs (readdir)"));
    sum.road = roadSeconds;
    sum.search = steps.wall(QStringLiteral("road: LocalSearch"));
    sum.reply = steps.wall(QStringLiteral("road: ReplyProcessor"));
    sum.build = steps.wall(QStringLiteral("road: buildCallList+filter"));
    sum.peakKiB = peakKiB();
    std::fflush(stdout);
    return write(reportFd, &sum, sizeof sum) == sizeof sum ? 0 : 1;
}

// The off-line road through RecorderClient with a window that only records what it is
// told: what the real window runs between the search and the shown list, widgets aside.
int runClientSize(int calls, const QString& dir, int reportFd) {
    Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
    testing::Harness h;
    h.client.UserAccess = 0xFFFFFFFFu;
    FPathList& paths = h.client.paths.stored;
    paths.PathMaster = QDir(dir).filePath(QLatin1String(demo::kMasterFolder));
    paths.PathSlave = QDir(dir).filePath(QLatin1String(demo::kSlaveFolder));
    paths.deriveRecordPaths();
    QElapsedTimer t;
    t.start();
    h.client.LocalSearch();
    while (h.listsBuilt == 0 && t.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ClientSummary s;
    s.road = double(t.nsecsElapsed()) / 1e9;
    s.peakKiB = peakKiB();
    s.rows = h.client.callList().listedCount();
    std::printf("client road (%d calls): %.3f s to the listed rows (%d), peak RSS %.1f MiB\n", calls, s.road,
                s.rows, mib(s.peakKiB));
    std::fflush(stdout);
    if (h.listsBuilt == 0) return 1;
    return write(reportFd, &s, sizeof s) == sizeof s ? 0 : 1;
}

// Runs f in a child process; returns whether it exited with 0.
template <class F> bool inChild(F f) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int rc = f();
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `run(reportFd)` in a child process of its own with an application object; the
// child writes its figures to the pipe, and they are read into `report`.
template <class Report, class F> bool measureInChild(int argc, char** argv, Report& report, F run) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const bool ok = inChild([&] {
        close(fds[0]);
        QCoreApplication app(argc, argv);
        try {
            return run(fds[1]);
        } catch (const AppError& e) {
            std::printf("failed: %s\n", qPrintable(e.message()));
            return 1;
        }
    });
    close(fds[1]);
    const bool got = read(fds[0], &report, sizeof report) == sizeof report;
    close(fds[0]);
    return ok && got;
}

int parseCalls(const char* text) {
    const QString t = QString::fromLocal8Bit(text);
    if (t.startsWith(QLatin1String("1e"))) {
        bool ok = false;
        const int e = t.mid(2).toInt(&ok);
        if (!ok || e < 0 || e > 7) return -1;
        int n = 1;
        for (int i = 0; i < e; ++i)
            n *= 10;
        return n;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n > 0 && n <= 20'000'000 ? n : -1;
}

const Summary* find(const std::vector<Summary>& all, int calls) {
    for (const Summary& s : all)
        if (s.calls == calls) return &s;
    return nullptr;
}

void printSummary(const std::vector<Summary>& all) {
    std::printf("\n%-10s %8s %8s %8s %8s %8s %9s %9s %9s %9s %10s\n", "calls", "floor s", "search s",
                "reply s", "build s", "road s", "filter s", "sort s", "peak MiB", "client s", "client MiB");
    for (const Summary& s : all)
        std::printf("%-10d %8.3f %8.3f %8.3f %8.3f %8.3f %9.3f %9.3f %9.1f %9.3f %10.1f\n", s.calls,
                    s.ioFloor, s.search, s.reply, s.build, s.road, s.worstFilter, s.worstSort, mib(s.peakKiB),
                    s.clientRoad, mib(s.clientPeakKiB));
    std::printf(
        "(filter s and sort s: the slowest filter change and header sort; client: the same road through\n"
        " the client's core with its own empty phone book, in a process of its own)\n");

    const Summary* big = find(all, 1'000'000);
    const Summary* mid = find(all, 100'000);
    if (big && mid) {
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("ratio 10^6 / 10^5: floor %.1fx, search %.1fx, reply %.1fx, build %.1fx, road %.1fx, "
                    "filter %.1fx, "
                    "sort %.1fx, peak memory %.1fx\n",
                    ratio(big->ioFloor, mid->ioFloor), ratio(big->search, mid->search),
                    ratio(big->reply, mid->reply), ratio(big->build, mid->build), ratio(big->road, mid->road),
                    ratio(big->worstFilter, mid->worstFilter), ratio(big->worstSort, mid->worstSort),
                    ratio(double(big->peakKiB), double(mid->peakKiB)));
        const double roadRatio = ratio(big->road, mid->road);
        std::printf(
            "goals at 10^6: road %.3f s (<= %.1f) %s; peak %.0f MiB (<= %.0f) %s; filter %.3f s and sort "
            "%.3f s (<= %.1f) %s; ratio %.1fx (<= %.0fx) %s\n",
            big->road, kGoalRoadSeconds, big->road <= kGoalRoadSeconds ? "met" : "MISSED", mib(big->peakKiB),
            kGoalPeakMiB, mib(big->peakKiB) <= kGoalPeakMiB ? "met" : "MISSED", big->worstFilter,
            big->worstSort, kGoalStepSeconds,
            std::max(big->worstFilter, big->worstSort) <= kGoalStepSeconds ? "met" : "MISSED", roadRatio,
            kGoalRatio, roadRatio <= kGoalRatio ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    QString cache = QStringLiteral(DREVAN_BENCH_CACHE);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cache") == 0 && i + 1 < argc) {
            cache = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const int n = parseCalls(argv[i]);
        if (n < 0) {
            std::fprintf(stderr,
                         "usage: bench_road [CALLS...] [--cache DIR]  (CALLS: a number or 1e4..1e7)\n");
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty()) sizes = {10'000, 100'000, 1'000'000};

    std::vector<Summary> summaries;
    for (int calls : sizes) {
        const QString dir = dataDir(cache, calls);
        if (!dataReady(dir, calls) && !inChild([&] {
                QCoreApplication app(argc, argv);
                return generate(dir, calls);
            }))
            return 1;
        Summary s;
        ClientSummary c;
        if (!measureInChild(argc, argv, s, [&](int fd) { return runSize(calls, dir, fd); }) ||
            !measureInChild(argc, argv, c, [&](int fd) { return runClientSize(calls, dir, fd); }))
            return 1;
        s.clientRoad = c.road;
        s.clientPeakKiB = c.peakKiB;
        summaries.push_back(s);
    }
    printSummary(summaries);
    return 0;
}

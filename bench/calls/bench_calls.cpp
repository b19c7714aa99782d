// List build, filtering and header sorts of the call list at scale. Each size runs in a
// child process of its own, so that its peak memory (ru_maxrss) is its own.
#include "book/PhoneBook.h"
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace drevan::calls;

namespace {

// Reads RUSAGE_SELF, so inside a forked child the figure is that child's peak. Callers divide by
// 1024 to print MiB.
long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// What a day of a busy recorder looks like: numbers repeat, nine records in ten have
// their recording, dates over a year, eight lines and four operators.
HandOver generate(int calls) {
    // The fixed seed gives the same lists for a given size on every run.
    QRandomGenerator rng(20240310);
    HandOver h;
    h.starts.reserve(calls);
    h.ends.reserve(calls);
    h.audioFiles.reserve(calls);
    // runSize fixes the clock before calling, so the dates, and the later day filters, match from
    // run to run.
    const QDate today = drevan::Clock::today();
    // A tenth of the calls, but at least 1000. For example, 10^6 calls draw from 100 000 numbers,
    // each repeating about ten times.
    const int distinctNumbers = std::max(1000, calls / 10);
    for (int i = 0; i < calls; ++i) {
        const QDate day = today.addDays(-static_cast<int>(rng.bounded(365)));
        const int secs = static_cast<int>(rng.bounded(86400));
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(secs % 60, 2, 10, QLatin1Char('0'));
        // One call in twenty gets "Ismeretlen". The rest get "06" followed by 100000 plus the
        // drawn value, e.g. 06100000..06199999 at 10^6 calls.
        const QString number = rng.bounded(20) == 0
                                   ? QStringLiteral("Ismeretlen")
                                   : QStringLiteral("06%1").arg(rng.bounded(distinctNumbers) + 100000);
        const int line = static_cast<int>(rng.bounded(8)) + 1;
        const int op = static_cast<int>(rng.bounded(4)) + 11;
        const bool out = rng.bounded(2);
        const QString name = QStringLiteral("%1_%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i);
        h.starts << QStringLiteral("1,%1,0,%2,T: %3,0,%4").arg(i).arg(time, number, formatCallDate(day));
        // Outgoing and incoming calls swap the operator (11..14) and line (1..8) fields. This
        // order is the only place the direction appears.
        h.ends << (out ? QStringLiteral("2,%1,%2,0,%3").arg(op).arg(line).arg(name)
                       : QStringLiteral("2,%1,%2,0,%3").arg(line).arg(op).arg(name));
        // Nine calls in ten get an audio file whose name is the call's name upper-cased. The build
        // reports the rest as without recording.
        if (rng.bounded(10) != 0)
            h.audioFiles << QStringLiteral("\\\\REC1\\D\\Drevan\\Voicelogs\\") + name.toUpper() +
                                QStringLiteral(".WAV");
    }
    return h;
}

// User plus system CPU time of the process.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall-clock seconds; the CPU seconds of the same step go to `cpu` (the machine may be
// shared, and then the two differ).
double lastCpu = 0;
// Runs f once and returns wall seconds. Its CPU time overwrites lastCpu, so read lastCpu before
// the next call.
template <class F> double seconds(F f) {
    QElapsedTimer t;
    const double cpu0 = cpuSeconds();
    t.start();
    f();
    lastCpu = cpuSeconds() - cpu0;
    return t.nsecsElapsed() / 1e9;
}

int runSize(int calls) {
    drevan::Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    HandOver lists;
    const double genTime = seconds([&] { lists = generate(calls); });
    std::printf("calls %d: generated hand-over lists in %.2f s, peak %ld MiB\n", calls, genTime,
                peakKiB() / 1024);

    // A phone book of a few thousand names, looked up as the client looks them up.
    drevan::book::PhoneBook book;
    // Numbers 06100000, 06100007, … 06134993 step by 7. At 10^6 calls, about one in seven numbers
    // of that range is in the book.
    for (int i = 0; i < 5000; ++i) {
        book.insertNumberAtTop(QStringLiteral("06%1").arg(100000 + i * 7));
        // insertNumberAtTop puts the new number at row 1, under the header, so the name and
        // address must be set right after it to land on that entry.
        book.setCell(drevan::book::PhoneBook::NameColumn, 1, QStringLiteral("Ügyfél %1").arg(i));
        book.setCell(drevan::book::PhoneBook::AddressColumn, 1, QStringLiteral("Budapest"));
    }
    int added = 0;
    int breaths = 0;
    CallList list;
    CallList::Services s;
    s.lookup = [&](const QString& n) { return book.entryFor(n); };
    // Only successful insertions are counted as added.
    s.addToBook = [&](const QString& n) {
        if (book.insertNumberAtTop(n)) ++added;
    };
    s.breathe = [&] { ++breaths; };
    list.setServices(s);

    BuildResult r;
    const double buildTime = seconds([&] { r = list.buildCallList(std::move(lists), 0xFFFFFFFFu, false); });
    std::printf("  build (incl. first filtering): %.3f s (cpu %.3f s), %d rows, %d without recording, %d "
                "book rows added, "
                "%d breaths, peak %ld MiB\n",
                buildTime, lastCpu, r.rows, r.missing, added, breaths, peakKiB() / 1024);

    // The steps run in this order on the same list, so each is timed against the filter and sort
    // state the previous ones left. "listed" is the model's row count afterwards.
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"filter Elmúlt 30 nap", [&] { list.filterSelect(FilterMenu::Days, 4); }},
        {"filter + Bejövö", [&] { list.filterSelect(FilterMenu::Direction, 1); }},
        {"filter + Vonal 2", [&] { list.filterSelect(FilterMenu::Lines, 2); }},
        {"filter all Mind",
         [&] {
             list.filterSelect(FilterMenu::Days, 0);
             list.filterSelect(FilterMenu::Direction, 0);
             list.filterSelect(FilterMenu::Lines, 0);
         }},
        {"re-filter (date change style)", [&] { list.filterActivate(); }},
        {"header sort Port", [&] { list.model()->sort(ColPort, Qt::AscendingOrder); }},
        {"header sort Telefonszám", [&] { list.model()->sort(ColNumber, Qt::DescendingOrder); }},
        {"header sort Név", [&] { list.model()->sort(ColName, Qt::AscendingOrder); }},
        {"header sort Idő", [&] { list.model()->sort(ColTime, Qt::AscendingOrder); }},
    };
    for (const Step& step : steps) {
        // Only the 10^6-call size is judged against the goal.
        const double t = seconds(step.run);
        // The goal of a filter change or a header sort: at most 0.1 s on 10^6 rows.
        std::printf("  %-30s %.3f s (cpu %.3f s), listed %d; goal <= 0.1 s at 10^6 calls: %s\n", step.name, t,
                    lastCpu, list.model()->rowCount(),
                    calls == 1000000 ? (t <= 0.1 ? "met" : "missed") : "not judged at this size");
    }
    std::printf("  peak memory: %ld MiB\n", peakKiB() / 1024);
    return 0;
}

} // namespace

// Sizes come from the arguments through atoi, so non-numeric text gives 0. The default is 10^5 and
// 10^6.
int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};
    for (int n : sizes) {
        // Flushing before fork keeps buffered output from being printed by both processes.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            // Only the child builds the application and runs the size. _exit skips the exit-time
            // cleanup of state copied from the parent, and because it does not flush stdio, stdout
            // is flushed first.
            QCoreApplication app(argc, argv);
            const int rc = runSize(n);
            std::fflush(stdout);
            _exit(rc);
        }
        int status = 0;
        // A child that crashes or exits non-zero stops the remaining sizes, and main returns 1.
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}

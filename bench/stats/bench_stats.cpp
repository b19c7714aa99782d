// The statistics page's counts of a long list: a year of calls on eight lines, every
// row listed. Goal: 10^6 calls in at most 0.1 s.
#include "calls/CallDate.h"
#include "calls/CallStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace drevan::calls;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    QRandomGenerator rng(20240310);
    CallStore store;
    store.reserve(calls);
    const QDate first(2024, 1, 1);
    CallRow r;
    for (int i = 0; i < calls; ++i) {
        const int secs = int(rng.bounded(86400));
        r[ColDate] = formatCallDate(first.addDays(int(rng.bounded(365))));
        r[ColTime] = QStringLiteral("%1:%2:%3")
                         .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                         .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(secs % 60, 2, 10, QLatin1Char('0'));
        r[ColPort] = QString::number(rng.bounded(8) + 1);
        r[ColDirection] = rng.bounded(2) ? QStringLiteral("Bejövö") : QStringLiteral("Kimenö");
        store.append(r);
    }
    const std::vector<CallStore::RowId> rows = store.idsInOrder();
    double best = 1e9;
    int total = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const CallStats s = computeCallStats(store, rows);
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
        total = s.all.total;
    }
    // The verdict is printed, never returned: a slow machine is no failure of the program.
    std::printf("calls=%d counted=%d best_of_5=%.4f s goal <= 0.1 s at 10^6 calls: %s\n", calls, total, best,
                calls != 1000000 ? "not judged at this size"
                : best <= 0.1    ? "met"
                                 : "missed");
    return 0;
}

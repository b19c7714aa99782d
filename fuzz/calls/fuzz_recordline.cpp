// Record lines of any shape, as a broken recorder or a hostile server might send them:
// the splitter must give the same fields in both of its forms, and the list builder must
// make one row per record it may show, whatever the lines hold.
//
// Input: a flags byte, then (unless flag 1 grants everything) four bytes of access mask,
// then text split at '\n'. A line starting with '@' is a recording path; the others are
// start and end lines in turn, so an odd count leaves a start line without its end.
#include "calls/CallAccess.h"
#include "calls/ListBuilder.h"
#include "calls/RecordLine.h"

#include <QSet>

#include <cstdlib>

using namespace drevan::calls;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkSplit(QStringView line) {
    RecordFields views;
    splitRecordLine(line, views);
    const QStringList copies = splitRecordLine(line);
    check(copies.size() == views.size());
    qsizetype total = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
        check(!views[i].isEmpty());
        check(copies[i] == views[i]);
        // A view points into the line, in order and without overlap.
        check(views[i].data() >= line.data() &&
              views[i].data() + views[i].size() <= line.data() + line.size());
        if (i > 0) check(views[i].data() > views[i - 1].data() + views[i - 1].size() - 1);
        total += views[i].size();
    }
    check(total <= line.size());
    // Without quotes the rule is a plain split with empty pieces dropped.
    if (!line.contains(QLatin1Char('"')) && !line.contains(QLatin1Char('\'')))
        check(copies == line.toString().split(QLatin1Char(','), Qt::SkipEmptyParts));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    size_t pos = 1;
    quint32 access = 0xFFFFFFFFu;
    if (!(flags & 1)) {
        if (size < 5) return 0;
        access = quint32(data[1]) | quint32(data[2]) << 8 | quint32(data[3]) << 16 | quint32(data[4]) << 24;
        pos = 5;
    }
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + pos), qsizetype(size - pos));
    const QString text = (flags & 8) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);

    HandOver lists;
    bool startNext = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        checkSplit(line);
        if (line.startsWith(QLatin1Char('@'))) {
            lists.audioFiles << line.mid(1).toString();
        } else {
            (startNext ? lists.starts : lists.ends) << line.toString();
            startNext = !startNext;
        }
    }
    const qsizetype records = std::max(lists.starts.size(), lists.ends.size());
    const bool noStarts = lists.starts.isEmpty();

    QSet<QString> asked;
    BuildEnv env;
    env.access = access;
    env.remoteServer = flags & 2;
    env.remotePath = [](const QString& path) -> QString { return QStringLiteral("\\\\REC1\\") + path; };
    if (flags & 4) {
        env.lookup = [&](const QString& number) -> std::optional<BookEntry> {
            check(!number.isEmpty() && number != unknownNumberText());
            // The builder asks once per number, letter case ignored.
            check(!asked.contains(number.toCaseFolded()));
            asked.insert(number.toCaseFolded());
            if (number.size() % 2) return BookEntry{QStringLiteral("Név ") + number, QStringLiteral("Cím")};
            return std::nullopt;
        };
        env.addToBook = [&](const QString& number) { check(asked.contains(number.toCaseFolded())); };
    }
    int breaths = 0;
    env.breathe = [&] { ++breaths; };

    CallStore store;
    const BuildResult r = buildCalls(std::move(lists), env, store);
    if (!callListAllowed(access)) {
        check(r.outcome == BuildResult::NotAllowed && store.size() == 0);
        return 0;
    }
    if (noStarts) {
        check(r.outcome == BuildResult::NoRecords && store.size() == 0);
        return 0;
    }
    check(r.outcome == BuildResult::Built);
    check(r.rows + r.hidden == records);
    check(store.size() == r.rows);
    check(r.missing <= r.rows && r.malformed <= r.rows);
    int red = 0;
    for (qsizetype i = 0; i < store.size(); ++i) {
        const auto id = store.idAtOrder(i);
        if (store.noRecording(id)) {
            ++red;
            check(store.file(id).isEmpty());
        }
        const QString direction = store.text(id, ColDirection);
        check(direction.isEmpty() || direction == incomingText() || direction == outgoingText());
        check(lineAllowed(access, store.text(id, ColPort)));
    }
    check(red == r.missing);
    return 0;
}

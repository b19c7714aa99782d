// drevan-cli calls: the off-line road of the client without its window. The local
// search reads the recorder's folders, the reply processor hands the records over, the
// list builder and the filters make the list, and the list is printed as the call-list
// page shows it.
#include "CallsRoad.h"
#include "CliCommand.h"
#include "Utf8Writer.h"

#include "book/PhoneBook.h"
#include "calls/CallList.h"
#include "calls/LocalSearch.h"
#include "config/PathSets.h"
#include "config/RegistrySettings.h"
#include "config/Settings.h"
#include "export/CallListTable.h"
#include "export/ExportFile.h"
#include "link/HandOverSink.h"
#include "link/ReplyProcessor.h"
#include "platform/AppData.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NativePath.h"

#include "common/CommandOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace drevan;
using namespace drevan::calls;

namespace {

// "drevan-cli calls: ", or the name of the subcommand that runs the same road.
QString g_prefix = QStringLiteral("drevan-cli calls: ");

using link::HandOverSink;

// The parsed command line. Each filter field holds an index into its choice list in parse(), and 0
// means the first choice ("all", or every line or operator). Invalid dates mean no range and no
// pinned day, and an empty export path means that export is not made.
struct Options {
    std::optional<QString> master;
    std::optional<QString> slave;
    QString book;
    // All 32 bits set until --access replaces them.
    quint32 access = 0xFFFFFFFFu;
    int days = 0;
    int direction = 0;
    int line = 0;
    int op = 0;
    QDate rangeFrom;
    QDate rangeTo;
    QDate today;
    QString xls; // exports of the listed rows
    QString doc;
    QString xlsx;
    bool timings = false;
};

// Wall time of each stage of the road, said on standard error with --timings.
class StageClock {
  public:
    // Timing starts at construction, so the first lap covers everything from here to its call.
    explicit StageClock(bool on) : m_on(on) { m_clock.start(); }
    // Keeps the time since the previous lap, or since construction for the first one. Laps taken
    // at 0.2 s and 1.5 s give "start" 0.2 s and "search" 1.3 s. When the clock is off nothing is
    // kept, so tell() prints nothing.
    void lap(const char* stage) {
        if (!m_on) return;
        const qint64 now = m_clock.nsecsElapsed();
        m_laps.emplace_back(stage, now - m_last);
        m_last = now;
    }
    // Prints nanoseconds as seconds with three decimals, so 1234567890 ns prints as "1.235 s".
    void tell(QTextStream& err) const {
        for (const auto& [stage, ns] : m_laps)
            err << g_prefix << "timing " << stage << " " << QString::number(double(ns) / 1e9, 'f', 3)
                << " s\n";
    }

  private:
    bool m_on;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    // Only the stage names are kept, as pointers, so every name passed to lap() must outlive the
    // clock; the callers here pass string literals.
    std::vector<std::pair<const char*, qint64>> m_laps;
};

// Gives an invalid QDate for malformed text, and every caller checks that with isValid().
QDate isoDate(const QString& text) {
    return QDate::fromString(text, Qt::ISODate);
}

// Parses the options into `o`; an exit code when the run ends here (help shown: 0, a
// mistake: 2).
std::optional<int> parse(const QString& program, const QStringList& args, Options& o) {
    tools::CommandOptions p(program,
                            QStringLiteral("The call list of a recorder's data folders, built off-line "
                                           "as the client builds it, with the client's filters."));
    const auto master = p.add(QStringLiteral("master"),
                              QStringLiteral("Master unit's data folder (default: the "
                                             "folders the client would search)."),
                              QStringLiteral("DIR"));
    const auto slave =
        p.add(QStringLiteral("slave"), QStringLiteral("Slave unit's data folder."), QStringLiteral("DIR"));
    const auto book =
        p.add(QStringLiteral("book"), QStringLiteral("Phone book (Tbook.bin) giving names and addresses."),
              QStringLiteral("FILE"));
    const auto access =
        p.add(QStringLiteral("access"), QStringLiteral("The user's access mask (default 0xFFFFFFFF)."),
              QStringLiteral("MASK"));
    const auto days =
        p.add(QStringLiteral("days"), QStringLiteral("Days filter: all, today, yesterday, week, 30days."),
              QStringLiteral("WHEN"));
    const auto direction = p.add(QStringLiteral("direction"),
                                 QStringLiteral("Direction filter: all, in, out."), QStringLiteral("WHICH"));
    const auto line = p.add(QStringLiteral("line"), QStringLiteral("Line filter: 0 (every line) to 8."),
                            QStringLiteral("N"));
    const auto op = p.add(QStringLiteral("operator"), QStringLiteral("Operator filter: 0 (every one) to 4."),
                          QStringLiteral("N"));
    const auto range =
        p.add(QStringLiteral("range"),
              QStringLiteral("Only the days FROM to TO (YYYY-MM-DD), given as --range FROM TO."),
              QStringLiteral("FROM"));
    p.addPositional(QStringLiteral("TO"), QStringLiteral("The last day of --range."), QStringLiteral("[TO]"));
    const auto today = p.add(QStringLiteral("today"), QStringLiteral("Pin today's date (YYYY-MM-DD)."),
                             QStringLiteral("DATE"));
    const auto xls =
        p.add(QStringLiteral("xls"), QStringLiteral("Also save the listed rows as an .xls workbook."),
              QStringLiteral("FILE"));
    const auto doc =
        p.add(QStringLiteral("doc"), QStringLiteral("Also save the listed rows as a .doc (RTF) document."),
              QStringLiteral("FILE"));
    const auto xlsx =
        p.add(QStringLiteral("xlsx"), QStringLiteral("Also save the listed rows as an .xlsx workbook."),
              QStringLiteral("FILE"));
    const auto timings = p.add(QStringLiteral("timings"),
                               QStringLiteral("Say on standard error how long each stage took (wall time): "
                                              "search, reply, build (with the first filtering), output."));
    // A help request or a parse error ends the run here with the exit code the parser gives.
    if (const auto done = p.parse(args)) return done;

    // An option that was not given keeps the field's default. A given value must match a name
    // exactly, and its index becomes the field, so "--days week" gives 3. A value not in the list
    // stores -1 and returns false.
    auto choice = [&](const QCommandLineOption& option, const QStringList& names, int& out) {
        if (!p.isSet(option)) return true;
        out = int(names.indexOf(p.value(option)));
        return out >= 0;
    };
    // The value must be a whole number from 0 to max: for --line, "9" and "x" both return false.
    auto number = [&](const QCommandLineOption& option, int max, int& out) {
        if (!p.isSet(option)) return true;
        bool ok = false;
        out = p.value(option).toInt(&ok);
        return ok && out >= 0 && out <= max;
    };
    // Names the option by its first name together with the value given, for example "bad --line:
    // 9".
    auto bad = [&](const QCommandLineOption& option) {
        return p.fail(QStringLiteral("bad --%1: %2").arg(option.names().first(), p.value(option)));
    };
    if (p.isSet(master)) o.master = p.value(master);
    if (p.isSet(slave)) o.slave = p.value(slave);
    // An empty path means no phone book: runCalls checks withBook before loading one.
    o.book = p.value(book);
    if (p.isSet(access)) {
        bool ok = false;
        // Base 0 accepts "0x" hex, a leading-0 octal or decimal. Anything that needs more than 32
        // bits, such as 0x100000000, is refused.
        const qulonglong mask = p.value(access).toULongLong(&ok, 0);
        if (!ok || mask > 0xFFFFFFFFull)
            return p.fail(QStringLiteral("bad --access mask: %1").arg(p.value(access)));
        o.access = static_cast<quint32>(mask);
    }
    if (!choice(days, {"all", "today", "yesterday", "week", "30days"}, o.days)) return bad(days);
    if (!choice(direction, {"all", "in", "out"}, o.direction)) return bad(direction);
    if (!number(line, 8, o.line)) return bad(line);
    if (!number(op, 4, o.op)) return bad(op);
    // --range takes FROM as its own value, and TO is the one positional argument. Without --range,
    // any positional argument is unexpected.
    const QStringList rest = p.positional();
    if (p.isSet(range)) {
        if (rest.size() != 1) return p.fail(QStringLiteral("--range needs FROM and TO"));
        o.rangeFrom = isoDate(p.value(range));
        o.rangeTo = isoDate(rest.first());
        if (!o.rangeFrom.isValid() || !o.rangeTo.isValid())
            return p.fail(QStringLiteral("bad --range dates (YYYY-MM-DD)"));
    } else if (!rest.isEmpty()) {
        return p.fail(QStringLiteral("unexpected argument: %1").arg(rest.first()));
    }
    o.xls = p.value(xls);
    o.doc = p.value(doc);
    o.xlsx = p.value(xlsx);
    o.timings = p.isSet(timings);
    // A pinned day must be a valid ISO date, otherwise the run stops with exit code 2.
    if (p.isSet(today)) {
        o.today = isoDate(p.value(today));
        if (!o.today.isValid()) return bad(today);
    }
    // A days choice other than "all" cannot be combined with a date range.
    if (o.days != 0 && o.rangeFrom.isValid())
        return p.fail(QStringLiteral("--days and --range exclude each other"));
    return std::nullopt;
}

// The folders the client itself would search off-line: the local installation's, else
// the ones in the settings file of drevan-lister installed beside this program (its
// settings file is named after its program file, not after this one).
FPathList clientPaths(QTextStream& err) {
    // The settings file name is derived from the program path set here, so this points it at a
    // drevan-lister placed in this program's folder.
    setProgramFilePath(
        QFileInfo(QCoreApplication::applicationFilePath()).dir().filePath(QStringLiteral("drevan-lister")));
    PathSets sets;
    // Entries of the wrong type are only reported; the search continues with what can be read.
    const QStringList wrongType = sets.checkDrevanKey();
    if (!wrongType.isEmpty()) {
        const AppError e = wrongTypeError(wrongType);
        err << g_prefix << e.kindName() << ": " << e.message() << "\n";
    }
    Settings settings;
    SettingsFile file(SettingsFileName());
    // An unreadable file leaves the defaults, which search no stored folder.
    (void)file.load(settings);
    // The stored folders come from the settings, or from the defaults when the file could not be
    // loaded.
    sets.stored = settings.stored;
    sets.accessApplied(false);
    return sets.active();
}

// The list's columns as a view shows them at start: their own widths, "Fájlnév" hidden.
std::vector<exporting::ExportColumn> listColumns() {
    // One entry per column from 0 to ColumnCount - 1, each with the header, width and start-hidden
    // flag that the model itself gives.
    std::vector<exporting::ExportColumn> columns;
    for (int c = 0; c < ColumnCount; ++c) {
        exporting::ExportColumn col;
        col.header = CallListModel::columnHeader(c);
        col.widthPx = CallListModel::columnWidth(c);
        col.hidden = CallListModel::columnHiddenAtStart(c);
        columns.push_back(col);
    }
    return columns;
}

// Writes the requested exports of the listed rows; false after the first failure. An
// .xls that cannot hold the list is refused before anything is written.
bool writeExports(const Options& o, const CallListModel& model, QTextStream& err) {
    using exporting::Format;
    // The .xls limit is checked before any format is saved, so a list that is too long leaves no
    // export file at all, not even the .doc or .xlsx.
    const qsizetype rows = model.rowCount();
    if (!o.xls.isEmpty() && rows > exporting::maxDataRows(Format::Xls)) {
        err << g_prefix << rows << " rows do not fit an .xls sheet (at most "
            << exporting::maxDataRows(Format::Xls) << "); nothing written. Use --xlsx FILE instead.\n";
        return false;
    }
    // One table serves all the requested formats.
    const exporting::CallListTable table(model.store(), model.visibleRows(), listColumns(), 20);
    const std::pair<Format, QString> wanted[] = {
        {Format::Xls, o.xls}, {Format::Doc, o.doc}, {Format::Xlsx, o.xlsx}};
    // Saved in the order .xls, .doc, .xlsx. A failure stops the loop, so the later files are not
    // written, while files saved before it stay on disk.
    for (const auto& [format, file] : wanted) {
        if (file.isEmpty()) continue;
        if (const Status saved = exporting::saveTable(format, table, paths::toNative(file)); !saved) {
            err << g_prefix << saved.error() << "\n";
            return false;
        }
    }
    return true;
}

// When printInstead is set it receives the built list and the TAB-separated printing is skipped.
// The counts on standard error, the exports and the timings still follow.
int runCalls(const QStringList& args, const std::function<void(const CallList&)>& printInstead) {
    QTextStream err(stderr);
    Options o;
    // Dropping the trailing ": " gives the program name shown in help, such as "drevan-cli calls".
    if (const auto done = parse(g_prefix.chopped(2), args, o)) return *done;
    // Pins the clock at noon of the given day, so the day filters and "today" are computed from
    // that day rather than from the real date.
    if (o.today.isValid()) Clock::setFixed(QDateTime(o.today, QTime(12, 0)));
    StageClock clock(o.timings);

    // Folders from the command line replace the client's own. deriveRecordPaths() runs after them,
    // so the derived paths follow the replacements.
    FPathList folders = clientPaths(err);
    if (o.master) folders.PathMaster = *o.master;
    if (o.slave) folders.PathSlave = *o.slave;
    folders.deriveRecordPaths();

    book::PhoneBook phoneBook;
    const bool withBook = !o.book.isEmpty();
    if (withBook) {
        const book::BookLoadResult loaded = phoneBook.loadFile(paths::toNative(o.book));
        // A missing or partly read phone book is only reported. withBook stays true, so lookups
        // still go to whatever was loaded.
        if (!loaded.fileExisted || !loaded.error.isEmpty())
            err << g_prefix << "phone book " << o.book << ": "
                << (loaded.error.isEmpty() ? QStringLiteral("not found") : loaded.error) << "\n";
    }

    // An AppError thrown by any stage below ends the run with code 1 after its message.
    try {
        LocalSearchHooks hooks;
        hooks.notice = [&err](const QString& text) { err << g_prefix << text << "\n"; };
        clock.lap("start");
        Result<std::optional<QStringList>> found = LocalSearch(folders, hooks);
        clock.lap("search");
        // There are two ways to fail: an error from the search, or a successful search that found
        // no record file (nullopt).
        if (!found) {
            const AppError e = found.toAppError();
            err << g_prefix << e.kindName() << ": " << e.message() << "\n";
            return 1;
        }
        std::optional<QStringList> reply = std::move(found.value());
        if (!reply) {
            // The slave folder is named only when it is set and differs from the master folder.
            err << g_prefix << "no record file in " << folders.PathMaster
                << (folders.PathSlave.isEmpty() || folders.PathSlave == folders.PathMaster
                        ? QString()
                        : QStringLiteral(" or ") + folders.PathSlave)
                << "\n";
            return 1;
        }
        // The sink takes the access mask and collects what the processor hands over. Its lists and
        // its buildRequested flag are read below.
        HandOverSink sink(o.access);
        link::ReplyProcessor processor(sink);
        // Handed over, not shared: a shared list would be copied whole, three million
        // texts, at the first line the processor marks as handled. The lines live on in
        // the hand-over lists; the reply's own list of them goes before the list is built.
        processor.process(std::move(*reply));
        reply.reset();
        clock.lap("reply");

        CallList list;
        CallList::Services services;
        if (withBook) {
            // Names and addresses are looked up only when a book was given; otherwise the services
            // stay as default-constructed.
            services.lookup = [&](const QString& number) { return phoneBook.entryFor(number); };
            services.addToBook = [&](const QString& number) { phoneBook.insertNumberAtTop(number); };
        }
        list.setServices(services);
        int malformed = 0;
        // Keeps the last count the list reports, to be printed after the list.
        QObject::connect(&list, &CallList::malformedRecords, [&](int n) { malformed = n; });

        // The filters are chosen before the build, so the build applies them at once; this is why
        // the "build" timing includes the first filtering.
        list.filterSelect(FilterMenu::Days, o.days);
        list.filterSelect(FilterMenu::Direction, o.direction);
        list.filterSelect(FilterMenu::Lines, o.line);
        list.filterSelect(FilterMenu::Ops, o.op);
        if (o.rangeFrom.isValid()) list.filterSelectRange(o.rangeFrom, o.rangeTo);
        // The list is built only when the processor asked for it; otherwise it stays as
        // constructed and only the header row is printed.
        if (sink.buildRequested) list.buildCallList(std::move(sink.lists), o.access, false);

        clock.lap("build");
        const CallListModel* model = list.model();
        if (printInstead) {
            printInstead(list);
        } else {
            // A million rows: each column's distinct texts (few against the rows) encoded
            // once, and the rows made of their bytes in chunks, two chunks at a time on two
            // cores, written in their order.
            cli::Utf8Writer out(stdout);
            // Header row: every column from ColDate to ColFile inclusive, TAB between them, all
            // cleaned as cells.
            for (int c = ColDate; c <= ColFile; ++c) {
                if (c > ColDate) out.byte('\t');
                out.cell(CallListModel::columnHeader(c));
            }
            out.byte('\n');
            const CallStore& store = model->store();
            // Per column: the texts' bytes end to end, and per pool id where its bytes lie.
            struct Encoded {
                std::string bytes;
                std::vector<std::pair<std::uint32_t, std::uint32_t>> span; // offset, length
                size_t longest = 0;
            };
            // One entry per pooled column. The file column, ColFile, is not pooled: each row reads
            // it from store.file().
            std::array<Encoded, ColFile - ColDate> encoded;
            size_t pooledLongest = 0; // the most bytes the pooled cells of a row can take
            // Each distinct text is encoded once with the same cleaning that cell() does. Room for
            // three bytes per UTF-16 unit is made first, then cut back to what was written. With
            // pool texts "ab" and "é", bytes becomes "abé" (4 bytes), span becomes {0,2},{2,2},
            // and longest becomes 2.
            for (int c = ColDate; c < ColFile; ++c) {
                Encoded& e = encoded[size_t(c - ColDate)];
                const StringPool& pool = store.pool(c);
                e.span.resize(pool.size());
                for (quint32 id = 0; id < pool.size(); ++id) {
                    const QString& text = pool.at(id);
                    const size_t from = e.bytes.size();
                    e.bytes.resize(from + size_t(text.size()) * 3);
                    const char* stop = cli::Utf8Writer::encodeCell(text, e.bytes.data() + from);
                    e.bytes.resize(size_t(stop - e.bytes.data()));
                    e.span[id] = {std::uint32_t(from), std::uint32_t(e.bytes.size() - from)};
                    e.longest = std::max(e.longest, e.bytes.size() - from);
                }
                // The +1 counts the TAB that follows every pooled cell in a row.
                pooledLongest += e.longest + 1;
            }
            const QString noRecording = QStringLiteral("nincs felvétel");
            // Rows [from, to) as printed lines, at the start of `chunk`, which keeps its size
            // for the next rows; returns how many bytes they took.
            auto encodeRows = [&](int from, int to, std::string& chunk) {
                size_t used = 0;
                for (int r = from; r < to; ++r) {
                    const CallStore::RowId id = model->idAt(r);
                    const QStringView file = store.file(id);
                    // The most one row can take: the longest cells with their TABs, the file name
                    // at three bytes per unit, one TAB and one LF, and the no-recording text. For
                    // example, 120 + 40·3 + 2 + 14·3 = 284 bytes.
                    const size_t most =
                        pooledLongest + size_t(file.size()) * 3 + 2 + size_t(noRecording.size()) * 3;
                    // `used` never exceeds the chunk's size, so the difference cannot wrap.
                    // Growing to at least twice the size keeps resizes rare. The write pointer is
                    // taken only after this line, because a resize may move the data.
                    if (chunk.size() - used < most) chunk.resize(std::max(2 * chunk.size(), used + most));
                    char* p = chunk.data() + used;
                    for (int c = ColDate; c < ColFile; ++c) {
                        const Encoded& e = encoded[size_t(c - ColDate)];
                        // The row's pool id in this column picks that text's offset and length in
                        // the column's bytes.
                        const auto [offset, length] = e.span[store.cellId(id, c)];
                        std::memcpy(p, e.bytes.data() + offset, length);
                        p += length;
                        *p++ = '\t';
                    }
                    p = cli::Utf8Writer::encodeCell(file, p);
                    if (store.noRecording(id)) {
                        *p++ = '\t';
                        p = cli::Utf8Writer::encodeCell(noRecording, p);
                    }
                    *p++ = '\n';
                    used = size_t(p - chunk.data());
                }
                return used;
            };
            // Rows go in pairs of 32768-row chunks: a second thread encodes the later chunk into
            // chunks[1] while this thread encodes the earlier one into chunks[0] and writes it.
            // The join comes before the second chunk is written, so output stays in row order. For
            // 100000 rows the pairs are 0–32768 and 32768–65536, then 65536–98304 and
            // 98304–100000. The threads share only read-only data, and each one fills its own
            // chunk.
            constexpr int kChunkRows = 1 << 15;
            std::array<std::string, 2> chunks;
            const int rows = model->rowCount();
            for (int from = 0; from < rows; from += 2 * kChunkRows) {
                const int mid = std::min(rows, from + kChunkRows);
                const int to = std::min(rows, mid + kChunkRows);
                // Read only after the join, which is what makes the second thread's result visible
                // here.
                size_t secondBytes = 0;
                std::jthread second;
                if (mid < to)
                    second = std::jthread([&, mid, to] { secondBytes = encodeRows(mid, to, chunks[1]); });
                out.bytes(chunks[0].data(), encodeRows(from, mid, chunks[0]));
                if (second.joinable()) {
                    second.join();
                    out.bytes(chunks[1].data(), secondBytes);
                }
            }
            out.flush();
        }
        // The counts go to standard error, so standard output holds nothing but the rows.
        err << list.listedText() << "\n" << list.deletedText() << "\n";
        if (malformed > 0) err << CallList::malformedText(malformed) << "\n";
        clock.lap("output");
        // A failed export ends the run with code 1 before the timings are told.
        if (!writeExports(o, *model, err)) return 1;
        // The exports lap is taken only when at least one export was requested.
        if (o.xls.size() + o.doc.size() + o.xlsx.size() > 0) clock.lap("exports");
        clock.tell(err);
    } catch (const AppError& e) {
        err << g_prefix << e.kindName() << ": " << e.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Lets another command run the same road with its own printing. Its name goes into every message
// and, through the prefix, into the help text as well.
int drevan::cli::runCallsRoad(const char* command, const QStringList& args,
                              const std::function<void(const calls::CallList&)>& print) {
    g_prefix = QStringLiteral("drevan-cli %1: ").arg(QLatin1String(command));
    return runCalls(args, print);
}

// The calls command itself, which passes no printInstead, so the rows are printed as TAB-separated
// lines.
DREVAN_CLI_COMMAND(calls,
                   "calls " DREVAN_CALLS_OPTIONS
                   "  list the calls of a recorder folder (and export the listed rows)",
                   [](const QStringList& args) { return runCalls(args, {}); });

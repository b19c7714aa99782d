// `drevan-cli book FILE` and `drevan-cli lost [--sorted] FILE`: print the grid that the
// client's own reader makes of a phone-book file or a lost-calls file, one line per
// row, cells separated by TAB. Backslash, TAB, CR and LF inside a cell are written as
// \\, \t, \r and \n so that every row stays on one line.
#include "CliCommand.h"
#include "book/Grid.h"
#include "book/LostCalls.h"
#include "book/PhoneBook.h"
#include "common/CommandOptions.h"

#include <QTextStream>

namespace {

QString escaped(const QString& cell) {
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Every row from the header down; the fixed first column, which holds no data, is left out.
void printGrid(const drevan::book::Grid& grid, QTextStream& out) {
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int col = 1; col < grid.colCount(); ++col) {
            if (col > 1) out << '\t';
            out << escaped(grid.cell(col, row));
        }
        out << '\n';
    }
}

int runBook(const QStringList& args) {
    drevan::tools::CommandOptions p(
        QStringLiteral("drevan-cli book"),
        QStringLiteral("Print a phone-book file (Tbook.bin) as TAB-separated rows, header "
                       "first, as the client reads it."));
    p.addPositional(QStringLiteral("FILE"), QStringLiteral("The phone-book file."));
    if (const auto done = p.parse(args)) return *done;
    if (p.positional().size() != 1) return p.fail(QStringLiteral("give one FILE (see --help)"));
    const QString file = p.positional().first();
    QTextStream out(stdout), err(stderr);
    drevan::book::PhoneBook book;
    const drevan::book::BookLoadResult r = book.loadFile(file);
    if (!r.fileExisted) {
        err << "drevan-cli book: cannot read " << file << ": " << r.error << '\n';
        return 1;
    }
    printGrid(book.grid(), out);
    out.flush();
    if (!r.complete) {
        err << "drevan-cli book: " << file << ": " << r.error
            << "; the rows above are what was read before it\n";
        return 1;
    }
    return 0;
}

int runLost(const QStringList& args) {
    drevan::tools::CommandOptions p(
        QStringLiteral("drevan-cli lost"),
        QStringLiteral("Print the lost-calls grid that loading a lost.csv gives."));
    const auto sortedOpt =
        p.add(QStringLiteral("sorted"), QStringLiteral("Sort by date, newest first, as the page does."));
    p.addPositional(QStringLiteral("FILE"), QStringLiteral("The lost-calls file."));
    if (const auto done = p.parse(args)) return *done;
    if (p.positional().size() != 1) return p.fail(QStringLiteral("give one FILE (see --help)"));
    const bool sorted = p.isSet(sortedOpt);
    const QStringList rest = p.positional();
    QTextStream out(stdout), err(stderr);
    drevan::book::LostCalls lost;
    QObject::connect(&lost, &drevan::book::LostCalls::linesDropped,
                     [&err](const QString& text) { err << "drevan-cli lost: " << text << "\n"; });
    const drevan::book::LostLoadResult r = lost.loadFile(rest.first());
    if (sorted) lost.sortByColumn(drevan::book::LostCalls::DateColumn, Qt::DescendingOrder);
    printGrid(lost.grid(), out);
    out.flush();
    if (!r.loaded) {
        err << "drevan-cli lost: " << rest.first() << ": " << r.error
            << "; the list keeps its previous rows\n";
        return 1;
    }
    return 0;
}

} // namespace

DREVAN_CLI_COMMAND(
    book, "book FILE            print a phone-book file (Tbook.bin) as TAB-separated rows, header first",
    runBook);
DREVAN_CLI_COMMAND(
    lost,
    "lost [--sorted] FILE print the lost-calls grid that loading FILE gives (sorted by date with --sorted)",
    runLost);

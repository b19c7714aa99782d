#include "book/PhoneBook.h"

#include "book/GridStream.h"
#include "platform/AppData.h"
#include "platform/Errors.h"
#include "platform/LongSteps.h"
#include "platform/NativePath.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace drevan::book {
namespace {
// Far above any real book (65 536 rows of long names stay well below it); keeps a
// stray huge file from being read into memory.
constexpr qint64 MaxBookFileBytes = qint64(256) * 1024 * 1024;

QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}
} // namespace

PhoneBook::PhoneBook(QObject* parent) : QObject(parent) {
    setDesignState();
}

void PhoneBook::setDesignState() {
    m_grid = Grid(ColumnCount, 2);
    m_grid.setCell(NumberColumn, 0, QStringLiteral("Telefonszám"));
    m_grid.setCell(NameColumn, 0, QStringLiteral("Név"));
    m_grid.setCell(AddressColumn, 0, QStringLiteral("Cím"));
    const int widths[ColumnCount] = {30, 103, 161, 268};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid.setColWidth(c, widths[c]);
    rebuildIndex();
}

void PhoneBook::rebuildIndex() {
    m_grid.resetTopInsertions();
    m_index.clear();
    m_index.reserve(m_grid.rowCount());
    // Columns left to right, rows top to bottom: every list is built in look-up order.
    for (int c = 1; c < m_grid.colCount(); ++c) {
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            const QString* text = m_grid.cellPtr(c, r);
            if (text && !text->isEmpty()) m_index[matchKey(*text)].push_back({c, idOfRow(r)});
        }
    }
}

void PhoneBook::indexAdd(int col, const QString& text, RowId id) {
    if (text.isEmpty() || col < 1) return;
    std::vector<Posting>& list = m_index[matchKey(text)];
    const Posting p{col, id};
    list.insert(std::lower_bound(list.begin(), list.end(), p), p);
}

void PhoneBook::indexRemove(int col, const QString& text, RowId id) {
    if (text.isEmpty() || col < 1) return;
    const auto it = m_index.find(matchKey(text));
    if (it == m_index.end()) return;
    std::vector<Posting>& list = it.value();
    const Posting p{col, id};
    const auto pos = std::lower_bound(list.begin(), list.end(), p);
    if (pos != list.end() && *pos == p) list.erase(pos);
    if (list.empty()) m_index.erase(it);
}

bool PhoneBook::setCell(int col, int row, const QString& text) {
    if (col < 1 || col >= m_grid.colCount() || row < 1 || row >= m_grid.rowCount()) return false;
    const QString old = m_grid.cell(col, row);
    if (old == text) return false;
    if (matchKey(old) != matchKey(text)) {
        indexRemove(col, old, idOfRow(row));
        indexAdd(col, text, idOfRow(row));
    }
    m_grid.setCell(col, row, text);
    m_changed = true;
    Q_EMIT cellChanged(col, row);
    return true;
}

void PhoneBook::setRowHidden(int row, bool hidden) {
    if (row >= 1) m_grid.setRowHidden(row, hidden);
}

GridHit PhoneBook::FindInGrid(const QString& text) const {
    if (text.isEmpty()) return {};
    const auto it = m_index.constFind(matchKey(text));
    if (it == m_index.constEnd()) return {};
    for (const Posting& p : it.value()) {
        if (p.col >= m_grid.colCount() || m_grid.isColHidden(p.col)) continue;
        const int row = rowOfId(p.id);
        if (!m_grid.isRowHidden(row)) return {true, p.col, row};
    }
    return {};
}

std::optional<NameAddress> PhoneBook::entryFor(const QString& number) const {
    const GridHit hit = FindInGrid(number);
    if (!hit.found) return std::nullopt;
    return NameAddress{m_grid.cell(hit.col + 1, hit.row), m_grid.cell(hit.col + 2, hit.row)};
}

bool PhoneBook::insertNumberAtTop(const QString& number) {
    // An empty number matches nothing, so a row for it would be added again at every
    // build: the book would fill with blank rows.
    if (number.isEmpty()) return false;
    if (m_grid.rowCount() >= MaxRows) {
        m_fullRefused = true;
        return false;
    }
    Q_EMIT aboutToUse();
    Q_EMIT aboutToInsertTopRow();
    m_grid.insertTopRow();
    m_grid.setCell(NumberColumn, 1, number);
    indexAdd(NumberColumn, number, idOfRow(1));
    m_changed = true;
    Q_EMIT topRowInserted();
    return true;
}

bool PhoneBook::takeFullNotice() {
    if (!m_fullRefused || m_fullNoticeTaken) return false;
    m_fullNoticeTaken = true;
    return true;
}

QHash<QString, NameAddress> PhoneBook::numberToNameAddress() const {
    QHash<QString, NameAddress> map;
    map.reserve(m_grid.rowCount());
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const QString* number = m_grid.cellPtr(NumberColumn, r);
        if (!number || number->isEmpty()) continue;
        map.insert(matchKey(*number), {m_grid.cell(NameColumn, r), m_grid.cell(AddressColumn, r)});
    }
    return map;
}

int PhoneBook::propagateToCallList(NameAddressTarget& calls, const std::function<bool()>& breathe) {
    return m_changed ? applyToCallList(calls, breathe) : 0;
}

int PhoneBook::applyToCallList(NameAddressTarget& calls, const std::function<bool()>& breathe) {
    Q_EMIT aboutToUse();
    // One map, lower rows overwriting upper ones: the same end state as applying the
    // book row by row from the top, at the cost of one pass over each list.
    const QHash<QString, NameAddress> map = numberToNameAddress();
    Pacer pacer;
    int updated = 0;
    for (int row = 0; row < calls.rowCount(); ++row) {
        if (breathe && (row & 255) == 0 && pacer.due()) {
            if (!breathe()) break;
            pacer.restart();
        }
        const QString number = calls.numberAt(row);
        if (number.isEmpty()) continue;
        const auto it = map.constFind(matchKey(number));
        if (it == map.constEnd()) continue;
        calls.setNameAddress(row, it->name, it->address);
        ++updated;
    }
    return updated;
}

QString PhoneBook::bookFilePath(const QString& windowsFolder) {
    if (windowsFolder.trimmed().isEmpty()) {
        const QString own = appDataFolder(QStringLiteral("ZEMKO"));
        return own.isEmpty() ? QString() : own + QStringLiteral("/Tbook.bin");
    }
    QString folder = windowsFolder;
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return paths::toNative(folder + QStringLiteral("\\Tbook.bin"));
}

BookLoadResult PhoneBook::load(const QString& windowsFolder) {
    return loadFile(bookFilePath(windowsFolder));
}

BookLoadResult PhoneBook::loadFile(const QString& nativePath) {
    BookLoadResult result;
    result.path = nativePath;
    if (nativePath.isEmpty()) {
        result.error = QStringLiteral("no folder for the phone book");
        return result;
    }
    const Result<QByteArray> read = files::readRegularFile(nativePath, MaxBookFileBytes);
    if (!read && read.failure().cause == Failure::Cause::Missing) {
        result.error = QStringLiteral("no phone book file");
        return result;
    }
    result.fileExisted = true;
    m_loadedPath = canonical(nativePath);
    m_loadIncomplete = true;
    if (!read) {
        result.error = read.failure().cause == Failure::Cause::TooLarge ? QStringLiteral("file too large")
                                                                        : read.error();
        return result;
    }
    const QByteArray& data = read.value();
    BookLoadResult applied = loadBytes(data);
    applied.path = nativePath;
    applied.fileExisted = true;
    m_loadIncomplete = !applied.complete;
    return applied;
}

BookLoadResult PhoneBook::loadBytes(QByteArrayView data) {
    Q_EMIT aboutToReset();
    const StreamReadResult read = readGridStream(data, m_grid);
    // Whatever the file said, the book keeps its number, name and address columns.
    if (m_grid.colCount() < ColumnCount) m_grid.setColCount(ColumnCount);
    rebuildIndex();
    Q_EMIT resetDone();
    BookLoadResult result;
    // A file whose extra columns were dropped is not the file a save would write back.
    result.complete = read.complete && !read.columnsCut;
    result.error = read.columnsCut && read.error.isEmpty() ? QStringLiteral("columns past the 64th dropped")
                                                           : read.error;
    return result;
}

QByteArray PhoneBook::toBytes() const {
    return writeGridStream(m_grid);
}

Status PhoneBook::saveFile(const QString& nativePath) {
    auto failed = [](const QString& why) { return Failure{why, AppError::Kind::FileCreate}; };
    if (nativePath.isEmpty()) return failed(QStringLiteral("no folder for the phone book"));
    Q_EMIT aboutToUse();
    const QByteArray bytes = toBytes();
    // Nothing but a regular file is copied or replaced: a FIFO in its place would hold
    // the copy for ever.
    if (const Result<QString> target = files::saveTarget(nativePath); !target) return target.failure();
    // A file that did not load completely, or one this book was not loaded from, may hold
    // rows the user still wants: it is kept beside the new one.
    if (QFileInfo::exists(nativePath) && (m_loadIncomplete || canonical(nativePath) != m_loadedPath)) {
        const QString backup = nativePath + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::copy(nativePath, backup))
            return failed(QStringLiteral("cannot keep the previous file as %1").arg(backup));
    }
    // The book holds names and addresses: a new file is readable by its owner only.
    if (const Status written = files::replaceFile(nativePath, bytes, files::Privacy::OwnerOnly); !written)
        return written;
    m_loadedPath = canonical(nativePath);
    m_loadIncomplete = false;
    return {};
}

Status PhoneBook::save(const QString& windowsFolder) {
    const QString path = bookFilePath(windowsFolder);
    if (const Status saved = saveFile(path); !saved)
        return Failure{QStringLiteral("Cannot create file \"%1\". %2").arg(path, saved.error()),
                       AppError::Kind::FileCreate};
    return {};
}

} // namespace drevan::book

/*
 * Adapts the PhoneBook and LostCalls grids to Qt table models by dropping the header row and
 * column and shifting indexes by one. The phone book model batches top-row insertions. Each
 * insertion only raises m_pending, and a zero-interval single-shot timer announces them together.
 * Until that flush the model reports fewer rows, and gridRow skips the unannounced rows at the
 * top. The lost-calls model passes the store's reset and insertion signals straight through and
 * leaves sorting to the store.
 */
#include "book/BookModels.h"

#include "book/LostCalls.h"
#include "book/PhoneBook.h"

namespace drevan::book {

PhoneBookModel::PhoneBookModel(PhoneBook* book, QObject* parent) : QAbstractTableModel(parent), m_book(book) {
    m_flush.setSingleShot(true);
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &PhoneBookModel::flushPendingRows);
    connect(book, &PhoneBook::aboutToReset, this, [this] {
        // A queued flush would announce rows of the old row set in the middle of the reset, so it
        // is stopped.
        m_flush.stop();
        beginResetModel();
    });
    connect(book, &PhoneBook::resetDone, this, [this] {
        // Rows counted before the reset belong to the new row set that views are about to re-read,
        // so none remain to announce.
        m_pending = 0;
        endResetModel();
    });
    connect(book, &PhoneBook::topRowInserted, this, [this] {
        ++m_pending;
        if (!m_flush.isActive()) m_flush.start();
    });
    connect(book, &PhoneBook::cellChanged, this, [this](int col, int row) {
        // Example: with 3 rows pending, grid row 4 is model row 0 and grid rows 1 to 3 produce no
        // notice. Grid column 0 is the header column, so it is skipped as well.
        const int r = row - 1 - m_pending; // rows not yet announced need no notice
        if (r < 0 || col < 1) return;
        const QModelIndex i = index(r, col - 1);
        Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    });
}

void PhoneBookModel::flushPendingRows() {
    // A direct call makes the queued timeout unnecessary.
    m_flush.stop();
    if (m_pending == 0) return;
    const int n = m_pending;
    // New rows sit at the top, so all n appear as model rows 0 to n − 1. m_pending is cleared
    // before endInsertRows so that rowCount already includes them when views respond.
    beginInsertRows({}, 0, n - 1);
    m_pending = 0;
    endInsertRows();
}

int PhoneBookModel::rowCount(const QModelIndex& parent) const {
    // Grid rows minus the header row and the pending rows: a 10-row grid with 2 pending gives 7.
    return parent.isValid() ? 0 : m_book->rowCount() - 1 - m_pending;
}

int PhoneBookModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_book->colCount() - 1;
}

QVariant PhoneBookModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // The column moves past the header column, and the row goes through gridRow so that pending
    // rows are skipped.
    return m_book->cell(index.column() + 1, gridRow(index.row()));
}

bool PhoneBookModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    m_book->setCell(index.column() + 1, gridRow(index.row()), value.toString());
    return true;
}

QVariant PhoneBookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_book->cell(section + 1, 0);
    // The vertical header text is grid column 0 of the same grid row.
    return m_book->cell(0, gridRow(section));
}

Qt::ItemFlags PhoneBookModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

LostCallsModel::LostCallsModel(LostCalls* lost, QObject* parent) : QAbstractTableModel(parent), m_lost(lost) {
    connect(lost, &LostCalls::aboutToReset, this, &LostCallsModel::beginResetModel);
    connect(lost, &LostCalls::resetDone, this, &LostCallsModel::endResetModel);
    // The store signals both before and after it inserts, so each insertion is bracketed at model
    // row 0.
    connect(lost, &LostCalls::aboutToInsertTopRow, this, [this] { beginInsertRows({}, 0, 0); });
    connect(lost, &LostCalls::topRowInserted, this, &LostCallsModel::endInsertRows);
}

int LostCallsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_lost->rowCount() - 1;
}

int LostCallsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_lost->colCount() - 1;
}

QVariant LostCallsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole) return {};
    return m_lost->cell(index.column() + 1, index.row() + 1);
}

QVariant LostCallsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_lost->cell(section + 1, 0);
    return m_lost->cell(0, section + 1);
}

Qt::ItemFlags LostCallsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void LostCallsModel::sort(int column, Qt::SortOrder order) {
    // Model column c sorts grid column c + 1; out-of-range columns, including −1, are ignored.
    if (column < 0 || column >= columnCount()) return;
    m_lost->sortByColumn(column + 1, order);
}

} // namespace drevan::book

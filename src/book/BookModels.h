#pragma once
// Table models over the phone book and the lost calls, for the pages' views. Grid row 0
// is the horizontal header and grid column 0 the vertical one; model (r, c) is grid
// cell (c + 1, r + 1).
#include <QAbstractTableModel>
#include <QTimer>

namespace drevan::book {

class PhoneBook;
class LostCalls;

class PhoneBookModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PhoneBookModel(PhoneBook* book, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Automatic rows arrive one by one during a list build; views learn of them in one
    // insertion per event-loop turn (or now, through this call), not one per row.
    void flushPendingRows();

    PhoneBook* book() const { return m_book; }
    // Grid row of a model row, taking rows not yet announced into account.
    int gridRow(int modelRow) const { return modelRow + 1 + m_pending; }

  private:
    PhoneBook* m_book;
    int m_pending = 0;
    QTimer m_flush;
};

class LostCallsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit LostCallsModel(LostCalls* lost, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    LostCalls* lostCalls() const { return m_lost; }

  private:
    LostCalls* m_lost;
};

} // namespace drevan::book

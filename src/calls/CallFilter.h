#pragma once
// The five filters of the call list: the day, direction, line and operator menus and the
// date range. The state is what the window shows (button captions, the index each
// button keeps in its tag, the menus' current items, the two date pickers) plus the
// condition texts per column (`Grid_Filter`). Which rows pass is decided from the meaning
// of each choice, never by parsing the condition texts back.
#include "calls/CallStore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace drevan::calls {

enum class FilterMenu { Lines, Ops, Direction, Days };
enum class FilterButton { Lines, Ops, Direction, Days, Date };

// A condition on the "Dátum" column.
struct DateCondition {
    enum Kind {
        None,
        Equal,     // "=%s": the row's date is a
        FromUntil, // ">=%s & =<%s": a <= date < b
        Between    // ">%s & <%s": a < date < b
    };
    Kind kind = None;
    QDate a;
    QDate b;

    bool passes(QDate date) const; // an invalid date fails every condition
    QString text() const;          // the condition text of the slot
};

class CallFilter {
  public:
    CallFilter();

    // Menu captions in order, and the menus' object names.
    static const QStringList& menuItems(FilterMenu menu);
    static QString menuName(FilterMenu menu);
    // Items 1-8 of the line menu are enabled by the access mask's line bits.
    static bool lineItemEnabled(int index, quint32 access);

    // `Grid_Filter`: the condition text of a column (0..10); empty for no condition.
    const QString& slot(int column) const;
    int defaultItem(FilterMenu menu) const { return m_defaultItem[index(menu)]; }
    const QString& caption(FilterButton button) const { return m_caption[index(button)]; }
    int tag(FilterButton button) const { return m_tag[index(button)]; } // -1: names no item
    QDate dateFrom() const { return m_dateFrom; }
    QDate dateTo() const { return m_dateTo; }
    void setDateFrom(QDate date) { m_dateFrom = date; }
    void setDateTo(QDate date) { m_dateTo = date; }

    // `StoredLastButton`: the filter button whose menu opened last.
    void storedLastButton(FilterButton button) { m_lastButton = button; }
    FilterButton lastButton() const { return m_lastButton; }

    // `FilterSelect` for a menu item: true when the choice changed and the filters must
    // be applied again. An index outside the menu changes nothing.
    bool filterSelect(FilterMenu menu, int index);
    // `FilterSelect` for "Beállít": the date range of the two pickers. Always applies.
    void filterSelectRange();
    // The date has changed (or the clock was set): a chosen day item is chosen again for
    // the new today. True when the filters must be applied.
    bool dateChanged();
    // `ApplyAccess` resets the line filter to "Mind"; true when it had a line chosen.
    bool resetLineFilter();

    bool hasConditions() const;

    // The conditions compiled against one store: one table look-up per condition and row.
    class Matcher {
      public:
        bool passes(const CallStore& store, CallStore::RowId id) const;

      private:
        friend class CallFilter;
        // Per pooled column (1..8): whether each distinct text passes; empty = no condition.
        std::array<std::vector<quint8>, CallStore::kPooledColumns> m_accept;
        std::vector<int> m_columns; // columns with a condition
    };
    Matcher compile(const CallStore& store) const;

  private:
    static size_t index(FilterMenu m) { return static_cast<size_t>(m); }
    static size_t index(FilterButton b) { return static_cast<size_t>(b); }
    void setDays(int item);

    std::array<QString, 11> m_slots;
    std::array<int, 4> m_defaultItem{};
    std::array<QString, 5> m_caption;
    std::array<int, 5> m_tag{};
    FilterButton m_lastButton = FilterButton::Days;
    QDate m_dateFrom;
    QDate m_dateTo;
    DateCondition m_dateCondition;
};

// `FilterActivate` without the window: the ids of the rows that pass, in the store's
// order, then sorted by date in the given direction. `breathe` is called between the
// steps and, on a long list, about every 50 ms while rows are tested; `progress`
// receives 0..100.
std::vector<CallStore::RowId> filterRows(const CallStore& store, const CallFilter& filter,
                                         Qt::SortOrder order, const std::function<void()>& breathe = {},
                                         const std::function<void(int)>& progress = {});

} // namespace drevan::calls

#pragma once
// The call-list page's state and handlers without widgets: the rows (model), the
// filters, the two counters, and the handlers `BuildCallList`, `FilterSelect`,
// `FilterActivate` and the date-change re-filter. The window shows what this holds and
// forwards the user's choices; the main window's state object owns one CallList.
#include "calls/CallFilter.h"
#include "calls/CallListModel.h"
#include "calls/ListBuilder.h"
#include "platform/LongSteps.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace drevan::calls {

class CallList : public QObject {
    Q_OBJECT
  public:
    // What the window and the other subsystems lend to the call list.
    struct Services {
        // Long steps and the work that waits for them. With a gate, every entry point
        // below that changes the list runs through it, and the pauses are the gate's.
        StepGate* gate = nullptr;
        std::function<void()> breathe; // without a gate: called at each pause
        // Creates the progress window of one build; destroyed when the build ends.
        std::function<std::unique_ptr<BuildProgress>()> progressWindow;
        std::function<QString(const QString&)> remotePath;
        std::function<std::optional<BookEntry>(const QString&)> lookup;
        std::function<void(const QString&)> addToBook;
    };

    explicit CallList(QObject* parent = nullptr);

    void setServices(Services services) {
        m_services = std::move(services);
        m_model.setGate(m_services.gate);
    }
    CallListModel* model() { return &m_model; }
    const CallListModel* model() const { return &m_model; }
    const CallFilter& filter() const { return m_filter; }

    // `LBL_TotalList` and `Label_err`.
    int listedCount() const { return m_listed; }
    int deletedCount() const { return m_deleted; }
    QString listedText() const { return QStringLiteral("Listázott rekordok: %1").arg(m_listed); }
    QString deletedText() const { return QStringLiteral("Törölt felvételek: %1").arg(m_deleted); }
    static QString malformedText(int count) {
        return QStringLiteral("%1 hibás rekord nem olvasható teljesen; ami olvasható belőlük, listázva.")
            .arg(count);
    }

    // `BuildCallList` (message 1524), a long step. The caller runs it through the gate
    // (it needs the result at once), so nothing else changes the list meanwhile.
    // After NotAllowed and Aborted the lost calls are not reloaded; after the others they
    // are (the caller does that).
    BuildResult buildCallList(HandOver&& lists, quint32 access, bool remoteServer,
                              const bool* abort = nullptr);

    // `FilterActivate`: applies the conditions, sorts by date in the current direction,
    // updates "Listázott rekordok".
    void filterActivate();
    // Without the right to see the call list: no rows, "Listázott rekordok: 0".
    void clearList();
    // A new access mask: rows the mask does not grant leave the list at once (all of
    // them without the call-list right).
    void restrictToAccess(quint32 access);

    // `FilterSelect` for a menu item and for "Beállít"; the filters are applied when the
    // choice changed (always for "Beállít").
    void filterSelect(FilterMenu menu, int index);
    void filterSelectRange(QDate from, QDate to);
    void storedLastButton(FilterButton button) { m_filter.storedLastButton(button); }
    // The date changed or the clock was set (the one-second timer).
    void dateChanged();
    // `ApplyAccess`: the line filter back to "Mind".
    void resetLineFilter();

    // A newcall row at the top, if the user may see it (bit 12 and its line). False
    // when the row is refused; a row that arrives during a long step is added after it.
    bool addNewCall(const CallRow& row, quint32 access);

    // Every row, filtered or not, in the list's own order: the phone book gives names
    // and addresses to all of them ("Vissza"). Call namesChanged() when done.
    int allRowCount() const { return static_cast<int>(m_model.store().size()); }
    QString numberAt(int row) const;
    void setNameAddress(int row, const QString& name, const QString& address);
    void namesChanged() { m_model.cellsChanged(ColName, ColAddress); }

  Q_SIGNALS:
    void countersChanged();           // the two labels
    void filterStateChanged();        // captions, menus' items, pickers
    void filterProgress(int percent); // `StringGrid_CallsFilterProgress`
    void malformedRecords(int count); // tell the user; text: malformedText()

  private:
    // Runs `work` through the gate (or at once without one).
    void guarded(std::function<void()> work);
    bool pause();
    void runFilter();
    void emptyList();

    Services m_services;
    CallListModel m_model;
    CallFilter m_filter;
    int m_listed = 0;
    int m_deleted = 0;
};

} // namespace drevan::calls

/*
 * Runs the call list's operations: building, filtering, access changes, filter choices, new rows
 * and name updates. Every public method that changes the model or filter hands its work to
 * guarded, so with a StepGate the gate runs it; without one it runs at once. The model holds the
 * store and the visible rows, and m_filter holds the choices. runFilter recomputes the visible ids
 * with filterRows, sets m_listed from the model and emits countersChanged.
 */
#include "calls/CallList.h"

#include "calls/CallAccess.h"

namespace drevan::calls {

CallList::CallList(QObject* parent) : QObject(parent) {}

void CallList::guarded(std::function<void()> work) {
    if (m_services.gate)
        m_services.gate->run(std::move(work));
    else
        work();
}

// With a gate, returns the gate's answer. Without one, calls breathe and reports true.
// buildCallList runs the filter only after a true pause.
bool CallList::pause() {
    if (m_services.gate) return m_services.gate->pause();
    if (m_services.breathe) m_services.breathe();
    return true;
}

// A progress window is made only when the call list is allowed, there are start entries and a
// factory was lent. The store is built locally and reaches the model only on Built. After
// NoRecords or Aborted the model keeps its earlier rows.
BuildResult CallList::buildCallList(HandOver&& lists, quint32 access, bool remoteServer, const bool* abort) {
    BuildResult result;
    StepGate::Step step(m_services.gate, StepKind::ListBuild);
    // The progress window lives exactly as long as this block, also on an exception.
    std::unique_ptr<BuildProgress> progress;
    if (callListAllowed(access) && !lists.starts.isEmpty() && m_services.progressWindow)
        progress = m_services.progressWindow();
    BuildEnv env;
    env.access = access;
    env.remoteServer = remoteServer;
    env.remotePath = m_services.remotePath;
    env.lookup = m_services.lookup;
    env.addToBook = m_services.addToBook;
    // The build's pauses go through pause(), so with a gate they are the gate's.
    env.breathe = [this] { pause(); };
    env.progress = progress.get();
    env.abort = abort;
    CallStore store;
    result = buildCalls(std::move(lists), env, store);
    lists.clear();
    switch (result.outcome) {
    case BuildResult::NotAllowed:
        emptyList();
        break;
    case BuildResult::Built:
        // The deleted counter changes only when a build succeeds.
        m_deleted = result.missing;
        m_model.replaceStore(std::move(store));
        Q_EMIT countersChanged();
        if (progress) progress->setLine(3, BuildProgress::filteringText());
        if (pause() && !(abort && *abort)) runFilter();
        break;
    case BuildResult::NoRecords:
    case BuildResult::Aborted:
        break;
    }
    // Malformed records are reported after every outcome, NotAllowed included.
    if (result.malformed > 0) Q_EMIT malformedRecords(result.malformed);
    return result;
}

void CallList::filterActivate() {
    guarded([this] { runFilter(); });
}

// The inner block ends the Filtering step before the counters are announced.
void CallList::runFilter() {
    {
        StepGate::Step step(m_services.gate, StepKind::Filtering);
        std::vector<CallStore::RowId> ids = filterRows(
            m_model.store(), m_filter, m_model.sortOrder(), [this] { pause(); },
            [this](int percent) { Q_EMIT filterProgress(percent); });
        m_model.setVisibleRows(std::move(ids), ColDate, m_model.sortOrder());
        m_listed = m_model.rowCount();
    }
    Q_EMIT countersChanged();
}

void CallList::clearList() {
    guarded([this] { emptyList(); });
}

// Only the listed counter is reset; m_deleted keeps its last value.
void CallList::emptyList() {
    m_model.clear();
    m_listed = 0;
    Q_EMIT countersChanged();
}

// Without the call-list right the list is emptied only if it holds something, which spares a
// needless countersChanged. Otherwise rows whose port is not granted are dropped, and counters are
// announced only when the row count changed.
void CallList::restrictToAccess(quint32 access) {
    guarded([this, access] {
        if (!callListAllowed(access)) {
            if (m_model.store().size() > 0 || m_listed != 0) emptyList();
            return;
        }
        const CallStore& store = m_model.store();
        const int before = m_model.rowCount();
        m_model.retainRows([&store, access](CallStore::RowId id) {
            return lineAllowed(access, store.pool(ColPort).at(store.cellId(id, ColPort)));
        });
        if (m_model.rowCount() == before) return;
        m_listed = m_model.rowCount();
        Q_EMIT countersChanged();
    });
}

// filterStateChanged is emitted even for an unchanged choice, but the rows are filtered again only
// on a change.
void CallList::filterSelect(FilterMenu menu, int index) {
    guarded([this, menu, index] {
        const bool changed = m_filter.filterSelect(menu, index);
        Q_EMIT filterStateChanged();
        if (changed) runFilter();
    });
}

void CallList::filterSelectRange(QDate from, QDate to) {
    guarded([this, from, to] {
        m_filter.setDateFrom(from);
        m_filter.setDateTo(to);
        m_filter.filterSelectRange();
        Q_EMIT filterStateChanged();
        runFilter();
    });
}

void CallList::dateChanged() {
    guarded([this] {
        if (!m_filter.dateChanged()) return;
        Q_EMIT filterStateChanged();
        runFilter();
    });
}

void CallList::resetLineFilter() {
    guarded([this] {
        const bool changed = m_filter.resetLineFilter();
        Q_EMIT filterStateChanged();
        if (changed) runFilter();
    });
}

// Access is checked before guarding, so a refusal is returned at once even while a long step runs.
// The row goes into the work as a captured copy.
bool CallList::addNewCall(const CallRow& row, quint32 access) {
    if (!callListAllowed(access) || !lineAllowed(access, row[ColPort])) return false;
    guarded([this, row] { m_model.prependRow(row); });
    return true;
}

// The row is an index into the store's own order, not into the visible rows, so filtered-out rows
// are reachable too. An index out of range gives an empty string.
QString CallList::numberAt(int row) const {
    if (row < 0 || row >= allRowCount()) return QString();
    return m_model.store().text(m_model.store().idAtOrder(row), ColNumber);
}

// Both texts are written straight into the store without a model signal; namesChanged announces
// them afterwards.
void CallList::setNameAddress(int row, const QString& name, const QString& address) {
    if (row < 0 || row >= allRowCount()) return;
    const CallStore::RowId id = m_model.store().idAtOrder(row);
    m_model.mutableStore().setText(id, ColName, name);
    m_model.mutableStore().setText(id, ColAddress, address);
}

} // namespace drevan::calls

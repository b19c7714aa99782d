#include "calls/CallList.h"

#include "calls/CallAccess.h"

namespace drevan::calls {

class CallList::BusyScope {
  public:
    explicit BusyScope(CallList& list) : m_list(list) { m_list.m_busy = true; }
    ~BusyScope() { m_list.m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    CallList& m_list;
};

CallList::CallList(QObject* parent) : QObject(parent) {}

BuildResult CallList::buildCallList(HandOver&& lists, quint32 access, bool remoteServer, const bool* abort) {
    if (m_busy) return {BuildResult::NoRecords, -1};
    BuildResult result;
    {
        BusyScope busy(*this);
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
        env.breathe = m_services.breathe;
        env.progress = progress.get();
        env.abort = abort;
        CallStore store;
        result = buildCalls(std::move(lists), env, store);
        lists.clear();
        switch (result.outcome) {
        case BuildResult::NotAllowed:
            clearList();
            break;
        case BuildResult::Built:
            m_deleted = result.missing;
            m_model.replaceStore(std::move(store));
            Q_EMIT countersChanged();
            if (progress) progress->setLine(3, BuildProgress::filteringText());
            if (m_services.breathe) m_services.breathe();
            if (!(abort && *abort)) {
                m_busy = false; // filterActivate takes its own guard
                filterActivate();
            }
            break;
        case BuildResult::NoRecords:
        case BuildResult::Aborted:
            break;
        }
    }
    if (m_refilterPending && result.outcome != BuildResult::Aborted) filterActivate();
    if (result.malformed > 0) Q_EMIT malformedRecords(result.malformed);
    runPendingNewCalls();
    return result;
}

int CallList::filterActivate() {
    if (m_busy) {
        // A choice made while the list is being built or filtered: applied right after.
        m_refilterPending = true;
        return m_listed;
    }
    m_refilterPending = false;
    {
        BusyScope busy(*this);
        std::vector<CallStore::RowId> ids =
            filterRows(m_model.store(), m_filter, m_model.sortOrder(), m_services.breathe,
                       [this](int percent) { Q_EMIT filterProgress(percent); });
        m_model.setVisibleRows(std::move(ids), ColDate, m_model.sortOrder());
        m_listed = m_model.rowCount();
    }
    Q_EMIT countersChanged();
    if (m_refilterPending) return filterActivate();
    runPendingNewCalls();
    return m_listed;
}

void CallList::clearList() {
    m_model.clear();
    m_listed = 0;
    Q_EMIT countersChanged();
}

void CallList::filterSelect(FilterMenu menu, int index) {
    const bool changed = m_filter.filterSelect(menu, index);
    Q_EMIT filterStateChanged();
    if (changed) filterActivate();
}

void CallList::filterSelectRange(QDate from, QDate to) {
    m_filter.setDateFrom(from);
    m_filter.setDateTo(to);
    m_filter.filterSelectRange();
    Q_EMIT filterStateChanged();
    filterActivate();
}

void CallList::dateChanged() {
    if (!m_filter.dateChanged()) return;
    Q_EMIT filterStateChanged();
    filterActivate();
}

void CallList::resetLineFilter() {
    const bool changed = m_filter.resetLineFilter();
    Q_EMIT filterStateChanged();
    if (changed) filterActivate();
}

bool CallList::addNewCall(const CallRow& row, quint32 access) {
    if (!callListAllowed(access) || !lineAllowed(access, row[ColPort])) return false;
    if (m_busy) {
        m_pendingNewCalls.emplace_back(row, access);
        return true;
    }
    m_model.prependRow(row);
    return true;
}

QString CallList::numberAt(int row) const {
    if (row < 0 || row >= allRowCount()) return QString();
    return m_model.store().text(m_model.store().idAtOrder(row), ColNumber);
}

void CallList::setNameAddress(int row, const QString& name, const QString& address) {
    if (row < 0 || row >= allRowCount()) return;
    const CallStore::RowId id = m_model.store().idAtOrder(row);
    m_model.mutableStore().setText(id, ColName, name);
    m_model.mutableStore().setText(id, ColAddress, address);
}

void CallList::runPendingNewCalls() {
    if (m_busy) return;
    auto pending = std::move(m_pendingNewCalls);
    m_pendingNewCalls.clear();
    for (const auto& [row, access] : pending)
        addNewCall(row, access);
}

} // namespace drevan::calls

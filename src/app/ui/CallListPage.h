#pragma once
// The call-list page: the tool row (login, refresh, phone book, lost calls, search by
// call identifier, the export buttons), the two counters, the list itself and the search
// bar under it. The list's rules live in calls::CallList; the page shows its model.
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace drevan {

class ExportActions;
class RecorderClient;

class CallListPage : public QWidget {
    Q_OBJECT
  public:
    CallListPage(RecorderClient& client, ExportActions& exports, QWidget* parent = nullptr);

    // The list view: the player plays its current row, the exports take its columns.
    QTableView* callView() const { return m_calls; }

    // The search by call identifier.
    void Btt_srcsridClick();
    // Makes the listed row `row` current and shows it; false when there is no such row.
    bool selectListedRow(int row);

    void setLoginEnabled(bool enabled);
    void setReloadEnabled(bool enabled);

  Q_SIGNALS:
    void loginRequested();
    void phoneBookRequested();
    void lostCallsRequested();

  private:
    RecorderClient& m_client;
    QPushButton* m_login = nullptr;
    QPushButton* m_reload = nullptr;
    QLabel* m_listed = nullptr;
    QLabel* m_deleted = nullptr;
    QTableView* m_calls = nullptr;
};

} // namespace drevan

#pragma once
// The statistics page: charts of the calls the call list shows (after its filters) and
// of the lost calls. It follows the list lazily: a change only marks it stale, and it
// counts again when it is shown, through the client's step gate, so never while a long
// step (a build, a filtering) runs.
#include "calls/CallStats.h"

#include <QDate>
#include <QWidget>

#include <map>

class QLabel;
class QPushButton;

class QChart;
class QChartView;

namespace drevan {
class StepGate;
}
namespace drevan::calls {
class CallList;
}
namespace drevan::book {
class LostCalls;
}

namespace drevan {

class HeatMap;

class StatsPage : public QWidget {
    Q_OBJECT
  public:
    // `gate`: the client's queue of work behind long steps; none: counts at once.
    StatsPage(const calls::CallList& list, const book::LostCalls& lost, StepGate* gate,
              QWidget* parent = nullptr);

    // How often the statistics were counted (the page's own tests look at this).
    int refreshCount() const { return m_refreshes; }
    const calls::CallStats& stats() const { return m_stats; }
    QString summaryText() const;
    // Writes the charts as one PNG image, atomically; false with a reason when it cannot.
    bool saveImage(const QString& path, QString* error = nullptr);

  public Q_SLOTS:
    // Something the page shows has changed.
    void markStale();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void recount();
    void saveImageClicked();
    void updateCharts();

    const calls::CallList& m_list;
    const book::LostCalls& m_lost;
    StepGate* m_gate = nullptr;
    bool m_stale = true;
    bool m_queued = false; // a recount waits in the gate
    int m_refreshes = 0;
    calls::CallStats m_stats;
    std::map<QDate, int> m_lostPerDay;
    int m_lostInRange = 0;

    QLabel* m_summary = nullptr;
    QWidget* m_charts = nullptr;
    QChart* m_dayChart = nullptr;
    QChart* m_lineChart = nullptr;
    HeatMap* m_heat = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace drevan

#pragma once
// The statistics page: charts of the calls the call list shows (after its filters) and
// of the lost calls. It follows the list lazily: a change only marks it stale, and it
// counts again when it is shown, through the client's step gate, so never while a long
// step (a build, a filtering) runs.
#include "calls/CallStats.h"

#include <QDate>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QPushButton;

class QCategoryAxis;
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
    // The dates under the day chart's bars, as shown now.
    QStringList dayAxisLabels() const;
    // Every how many days a date fits under the day chart: `days` bars over `plotWidth`
    // pixels with labels `labelWidth` wide (gap included).
    static int dayLabelStep(int days, double plotWidth, double labelWidth);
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
    void placeDayLabels();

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
    QCategoryAxis* m_dayAxis = nullptr; // owned by m_dayChart
    std::vector<QDate> m_days;          // the day chart's days, oldest first
    int m_dayStep = 0;                  // every how many days a date is shown
    QChart* m_lineChart = nullptr;
    HeatMap* m_heat = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace drevan

/*
 * Counts the calls in the call list's visible rows, plus the lost calls, and shows them four ways:
 * a summary line, a per-day stacked bar chart with the lost calls as a line, a per-line bar chart
 * and a weekday-by-hour heat map. The charts can be saved as a PNG image. Changes to the list's
 * model, its counters or the lost calls only mark the page stale. Counting runs from a zero-delay
 * timer while the page is visible, behind the StepGate when there is one. recount() fills m_stats,
 * m_lostPerDay and m_lostInRange, which summaryText() and updateCharts() read.
 */
#include "app/ui/StatsPage.h"

#include "book/LostCalls.h"
#include "calls/CallDate.h"
#include "calls/CallList.h"
#include "platform/LongSteps.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace drevan {

namespace {

// Monday comes first. The heat map uses the same index for these names and for the outer index of
// its counts, so both must follow this order.
const QStringList& weekdayNames() {
    static const QStringList names{QStringLiteral("Hétfő"),   QStringLiteral("Kedd"),
                                   QStringLiteral("Szerda"),  QStringLiteral("Csütörtök"),
                                   QStringLiteral("Péntek"),  QStringLiteral("Szombat"),
                                   QStringLiteral("Vasárnap")};
    return names;
}

// Shared set-up for both charts: no animation, the legend below, and a minimum height of eleven
// text lines.
QChartView* chartView(QChart* chart, const QString& name, const QString& accessible, QWidget* parent) {
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The window's default size leaves the charts little height: no frame around them, so
    // that the bars get what there is.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setAccessibleName(accessible);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(view->fontMetrics().height() * 11);
    return view;
}

// A count axis whose ticks fall on whole numbers: steps of 1, 2 or 5 times a power of ten.
QValueAxis* countAxis(int top) {
    // Finds the smallest step of 1, 2 or 5 times a power of ten that reaches top in at most five
    // steps. Top 7 gives step 2 and a range of 0..8 with 5 ticks; top 37 gives step 10 and a range
    // of 0..40. A top of 0 still gets one step, a range of 0..1.
    int step = 1;
    for (int power = 1; step * 5 < top; power *= 10) {
        for (int m : {1, 2, 5})
            if (m * power * 5 >= top) {
                step = m * power;
                break;
            }
        if (step * 5 >= top) break;
        step = 10 * power;
    }
    // Rounded up, so the range never ends below top.
    const int steps = std::max(1, (top + step - 1) / step);
    auto* axis = new QValueAxis;
    axis->setRange(0, steps * step);
    axis->setTickCount(steps + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// removeAllSeries deletes the series, but removeAxis only detaches an axis, hence the delete.
// axes() returns its own list, so removing axes inside the loop does not disturb it.
void clearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

// Calls per weekday and hour as a grid of shaded cells; the darker, the more calls.
class HeatMap : public QWidget {
  public:
    explicit HeatMap(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("StatsHeatMap"));
        setAccessibleName(QStringLiteral("Hívások a hét napjai és az órák szerint"));
        setMinimumHeight(fontMetrics().height() * 9);
        setMouseTracking(true);
    }
    // The largest count sets the full shade.
    void setCounts(const std::array<std::array<int, 24>, 7>& counts) {
        m_counts = counts;
        m_max = 0;
        for (const auto& day : counts)
            for (int n : day)
                m_max = std::max(m_max, n);
        update();
    }

  protected:
    // Leaves a left column as wide as the longest weekday name plus 8, and a bottom strip one text
    // line high for the hours. The rest is split into 24 by 7 cells. Each size is the difference
    // of two truncated edges, so neighbouring cells meet without gaps; with 240 pixels for the
    // hours, each cell is 10 wide.
    QRect cellRect(int day, int hour) const {
        const int labelW = fontMetrics().horizontalAdvance(QStringLiteral("Csütörtök")) + 8;
        const int labelH = fontMetrics().height() + 4;
        const double w = double(width() - labelW) / 24;
        const double h = double(height() - labelH) / 7;
        return QRect(labelW + int(hour * w), int(day * h), int((hour + 1) * w) - int(hour * w),
                     int((day + 1) * h) - int(day * h));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const QColor hot(0xC6, 0x28, 0x28);
        for (int d = 0; d < 7; ++d) {
            const QRect row = cellRect(d, 0);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(0, row.top(), row.left() - 4, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                       weekdayNames()[d]);
            for (int h = 0; h < 24; ++h) {
                const int n = m_counts[size_t(d)][size_t(h)];
                QColor c = hot;
                // A zero count stays transparent. Any other count starts at 0.12, so a single call
                // shows, and rises to 1.0 at the maximum; with a maximum of 20, a count of 5 gives
                // 0.34.
                c.setAlphaF(m_max > 0 && n > 0 ? 0.12 + 0.88 * double(n) / m_max : 0.0);
                // Trimming a pixel off the right and bottom leaves a line between cells, and the
                // alternate-base fill marks cells with no calls.
                const QRect r = cellRect(d, h).adjusted(0, 0, -1, -1);
                p.fillRect(r, palette().alternateBase());
                p.fillRect(r, c);
            }
        }
        p.setPen(palette().color(QPalette::Text));
        // Hour labels every three hours under the last row, each given three cells of width.
        for (int h = 0; h < 24; h += 3) {
            const QRect cell = cellRect(6, h);
            p.drawText(QRect(cell.left(), cell.bottom() + 2, cell.width() * 3, fontMetrics().height()),
                       Qt::AlignLeft, QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
        }
    }
    bool event(QEvent* e) override {
        // Outside every cell the tooltip is hidden; the event is taken either way.
        if (e->type() == QEvent::ToolTip) {
            const QPoint pos = static_cast<QHelpEvent*>(e)->pos();
            for (int d = 0; d < 7; ++d)
                for (int h = 0; h < 24; ++h)
                    if (cellRect(d, h).contains(pos)) {
                        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                                           QStringLiteral("%1 %2 óra: %3 hívás")
                                               .arg(weekdayNames()[d])
                                               .arg(h, 2, 10, QLatin1Char('0'))
                                               .arg(m_counts[size_t(d)][size_t(h)]),
                                           this);
                        return true;
                    }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

  private:
    std::array<std::array<int, 24>, 7> m_counts{};
    int m_max = 0;
};

StatsPage::StatsPage(const calls::CallList& list, const book::LostCalls& lost, StepGate* gate,
                     QWidget* parent)
    : QWidget(parent), m_list(list), m_lost(lost), m_gate(gate) {
    setObjectName(QStringLiteral("StatsPage"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Statisztika</b>"), this);
    title->setTextFormat(Qt::RichText);
    title->setAccessibleName(QStringLiteral("Statisztika"));
    outer->addWidget(title);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("StatsSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setAccessibleName(QStringLiteral("Összesítés"));
    outer->addWidget(m_summary);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("StatsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(QStringLiteral("Grafikonok"));
    m_charts = new QWidget(scroll);
    m_charts->setObjectName(QStringLiteral("StatsCharts"));
    auto* charts = new QVBoxLayout(m_charts);
    m_dayChart = new QChart;
    m_dayChart->setTitle(QStringLiteral("Hívások naponta"));
    // The day chart gets twice the stretch of the row below it.
    charts->addWidget(
        chartView(m_dayChart, QStringLiteral("StatsDays"), QStringLiteral("Hívások naponta"), m_charts), 2);
    // The newest day's date is centred under the last bar: room for its right half.
    m_dayChart->setMargins(
        QMargins(4, 4, 4 + fontMetrics().horizontalAdvance(QStringLiteral("00. 00.")) / 2, 4));
    // The dates under the bars are thinned to what the width holds, again at every resize.
    connect(m_dayChart, &QChart::plotAreaChanged, this, &StatsPage::placeDayLabels);
    auto* bottom = new QHBoxLayout;
    m_lineChart = new QChart;
    m_lineChart->setTitle(QStringLiteral("Hívások vonalanként"));
    // The same two colours as the day chart above, whose legend names them.
    m_lineChart->legend()->hide();
    bottom->addWidget(
        chartView(m_lineChart, QStringLiteral("StatsLines"), QStringLiteral("Hívások vonalanként"), m_charts),
        1);
    auto* heatBox = new QVBoxLayout;
    auto* heatTitle = new QLabel(QStringLiteral("Hívások a hét napjai és az órák szerint"), m_charts);
    heatTitle->setAlignment(Qt::AlignCenter);
    heatBox->addWidget(heatTitle);
    m_heat = new HeatMap(m_charts);
    heatBox->addWidget(m_heat, 1);
    bottom->addLayout(heatBox, 1);
    charts->addLayout(bottom, 1);
    scroll->setWidget(m_charts);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Kép mentése"), this);
    m_save->setObjectName(QStringLiteral("Button_StatsSave"));
    m_save->setAccessibleName(QStringLiteral("Kép mentése"));
    m_save->setToolTip(QStringLiteral("A grafikonok mentése PNG képként"));
    connect(m_save, &QPushButton::clicked, this, &StatsPage::saveImageClicked);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    // Any change to the rows, the counters or the lost calls only marks the page stale; nothing is
    // counted here.
    const QAbstractItemModel* model = m_list.model();
    connect(model, &QAbstractItemModel::modelReset, this, &StatsPage::markStale);
    connect(model, &QAbstractItemModel::layoutChanged, this, &StatsPage::markStale);
    connect(model, &QAbstractItemModel::rowsInserted, this, &StatsPage::markStale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &StatsPage::markStale);
    connect(&m_list, &calls::CallList::countersChanged, this, &StatsPage::markStale);
    connect(&m_lost, &book::LostCalls::resetDone, this, &StatsPage::markStale);
    connect(&m_lost, &book::LostCalls::topRowInserted, this, &StatsPage::markStale);
    m_summary->setText(summaryText());
}

void StatsPage::markStale() {
    m_stale = true;
    // A hidden page counts nothing; it does when it is shown.
    if (isVisible()) QTimer::singleShot(0, this, &StatsPage::refresh);
}

void StatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page that was marked stale while hidden catches up once the show has finished.
    if (m_stale) QTimer::singleShot(0, this, &StatsPage::refresh);
}

void StatsPage::refresh() {
    // m_queued keeps a second job from entering the gate while one is waiting there.
    if (!m_stale || !isVisible() || m_queued) return;
    if (!m_gate) return recount();
    // Behind whatever the gate holds: a build or filtering in progress finishes first.
    m_queued = true;
    // Through the QPointer, a job that outlives the page does nothing; otherwise it clears
    // m_queued before counting.
    m_gate->run([page = QPointer<StatsPage>(this)] {
        if (!page) return;
        page->m_queued = false;
        page->recount();
    });
}

void StatsPage::recount() {
    // Checked again because the page may have been hidden, or already counted, while the job
    // waited. A hidden page stays stale and counts on its next show.
    if (!m_stale || !isVisible()) return;
    m_stale = false;
    ++m_refreshes;
    const calls::CallListModel* model = m_list.model();
    // Only the visible rows are counted, so the list's filter narrows the summary and every chart.
    m_stats = calls::computeCallStats(model->store(), model->visibleRows());
    QStringList dates;
    // Row 0 of the lost calls is not read, and rows with a blank date are skipped.
    for (int r = 1; r < m_lost.rowCount(); ++r) {
        QString date = m_lost.cell(book::LostCalls::DateColumn, r);
        if (!date.trimmed().isEmpty()) dates << date;
    }
    m_lostPerDay = calls::countLostPerDay(dates);
    // The lost calls of the days the list covers, so that a filtered list gives a share of its own.
    m_lostInRange = 0;
    // Both maps are ordered by date, so the first and last listed days bound a range search. With
    // listed days 3 to 5 and lost calls of 1 on day 2, 2 on day 4 and 3 on day 6, m_lostInRange is
    // 2.
    if (!m_stats.days.empty()) {
        const QDate first = m_stats.days.begin()->first;
        const QDate last = m_stats.days.rbegin()->first;
        for (auto it = m_lostPerDay.lower_bound(first); it != m_lostPerDay.end() && it->first <= last; ++it)
            m_lostInRange += it->second;
    }
    m_summary->setText(summaryText());
    updateCharts();
}

QString StatsPage::summaryText() const {
    const calls::CallCounts& all = m_stats.all;
    if (all.total == 0 && m_lostInRange == 0) return QStringLiteral("Nincs listázott hívás.");
    QString text = QStringLiteral("Listázott hívások: %1, ebből bejövö %2, kimenö %3.")
                       .arg(all.total)
                       .arg(all.incoming)
                       .arg(all.outgoing);
    // Calls counted as neither incoming nor outgoing.
    const int unknown = all.total - all.incoming - all.outgoing;
    if (unknown > 0) text += QStringLiteral(" Ismeretlen irányú: %1.").arg(unknown);
    // With no listed days there is no date range, so the lost-call sentence is left out.
    if (!m_stats.days.empty()) {
        // The lost share of all calls on those days, rounded: 90 listed and 10 lost give 10. The
        // max keeps the divisor at least 1.
        const int share = int(std::lround(100.0 * m_lostInRange / std::max(1, all.total + m_lostInRange)));
        text +=
            QStringLiteral(" Nem fogadott hívás a listázott napokon (%1 – %2): %3, az összes hívás %4 %-a.")
                .arg(calls::formatCallDate(m_stats.days.begin()->first),
                     calls::formatCallDate(m_stats.days.rbegin()->first))
                .arg(m_lostInRange)
                .arg(share);
    }
    return text;
}

void StatsPage::updateCharts() {
    // Days oldest first, left to right; the lost calls on the same days as a line.
    clearChart(m_dayChart);
    m_dayAxis = nullptr; // gone with the chart's other axes
    auto* in = new QBarSet(QStringLiteral("Bejövö"));
    auto* out = new QBarSet(QStringLiteral("Kimenö"));
    auto* lost = new QLineSeries;
    lost->setName(QStringLiteral("Nem fogadott"));
    lost->setPen(QPen(QColor(0xC6, 0x28, 0x28), 2));
    lost->setPointsVisible(true);
    m_days.clear();
    int top = 0;
    for (const auto& [day, counts] : m_stats.days) {
        // Days with listed calls but no lost calls get 0 on the line.
        const int lostThatDay = m_lostPerDay.count(day) ? m_lostPerDay.at(day) : 0;
        lost->append(m_days.size(), lostThatDay);
        m_days.push_back(day);
        *in << counts.incoming;
        *out << counts.outgoing;
        // top covers both the stacked bars and the lost line, so neither runs off the count axis.
        top = std::max({top, counts.incoming + counts.outgoing, lostThatDay});
    }
    auto* dayBars = new QStackedBarSeries;
    dayBars->append(in);
    dayBars->append(out);
    m_dayChart->addSeries(dayBars);
    m_dayChart->addSeries(lost);
    // Day i is drawn at x = i. A value axis with labels of our choosing, since a category
    // axis labels every day: forty dates in a window's width crowd into ellipses.
    m_dayAxis = new QCategoryAxis;
    m_dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a day of margin on each side centres each bar on its index; with no days the range is
    // -0.5..0.5.
    m_dayAxis->setRange(-0.5, std::max<double>(0.5, double(m_days.size()) - 0.5));
    m_dayAxis->setGridLineVisible(false);
    // A step of 0 matches no real step, so placeDayLabels below always writes labels for the new
    // chart.
    m_dayStep = 0;
    QValueAxis* dayCount = countAxis(top);
    m_dayChart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_dayChart->addAxis(dayCount, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(dayBars), static_cast<QAbstractSeries*>(lost)}) {
        s->attachAxis(m_dayAxis);
        s->attachAxis(dayCount);
    }
    placeDayLabels();

    clearChart(m_lineChart);
    auto* lineIn = new QBarSet(QStringLiteral("Bejövö"));
    auto* lineOut = new QBarSet(QStringLiteral("Kimenö"));
    QStringList lines;
    int lineTop = 0;
    for (int l = 1; l <= 8; ++l) {
        const calls::CallCounts& c = m_stats.lines[size_t(l)];
        lines << QString::number(l);
        *lineIn << c.incoming;
        *lineOut << c.outgoing;
        lineTop = std::max(lineTop, c.incoming + c.outgoing);
    }
    auto* lineBars = new QStackedBarSeries;
    lineBars->append(lineIn);
    lineBars->append(lineOut);
    m_lineChart->addSeries(lineBars);
    auto* lineAxis = new QBarCategoryAxis;
    lineAxis->append(lines);
    lineAxis->setTitleText(QStringLiteral("Vonal"));
    QValueAxis* lineCount = countAxis(lineTop);
    m_lineChart->addAxis(lineAxis, Qt::AlignBottom);
    m_lineChart->addAxis(lineCount, Qt::AlignLeft);
    lineBars->attachAxis(lineAxis);
    lineBars->attachAxis(lineCount);

    m_heat->setCounts(m_stats.weekHours);
}

// Picks the first step in the list whose labels fit the plot width, and beyond 28 days doubles
// from 56. With 40 days, labels 50 wide and a plot 600 wide: steps 1, 2 and 3 need 2000, 1000 and
// about 667, so step 7 is chosen and needs about 286. One day, or no width yet, gives step 1.
int StatsPage::dayLabelStep(int days, double plotWidth, double labelWidth) {
    if (days <= 1 || plotWidth <= 0) return 1;
    // Whole days, then whole weeks: a label every 7 or 14 days falls on the same weekday.
    for (int step : {1, 2, 3, 7, 14, 28})
        if (double(days) / step * labelWidth <= plotWidth) return step;
    int step = 56;
    while (double(days) / step * labelWidth > plotWidth)
        step *= 2;
    return step;
}

QStringList StatsPage::dayAxisLabels() const {
    // Empty before the first chart is built.
    return m_dayAxis ? m_dayAxis->categoriesLabels() : QStringList();
}

void StatsPage::placeDayLabels() {
    if (!m_dayAxis) return;
    const QFontMetrics fm(m_dayAxis->labelsFont());
    // "MM. dd.", readable without turning the head; the year is in the summary above.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("00. 00.")) + fm.averageCharWidth() * 2;
    const int step = dayLabelStep(int(m_days.size()), m_dayChart->plotArea().width(), labelWidth);
    // Resizes that keep the same step leave the labels as they are.
    if (step == m_dayStep) return;
    m_dayStep = step;
    // Every label is removed before the new set is added, and the start value is set again for the
    // first category.
    for (const QString& label : m_dayAxis->categoriesLabels())
        m_dayAxis->remove(label);
    m_dayAxis->setStartValue(-0.5);
    // Counted back from the newest day, so that the latest day always has its date.
    const int n = int(m_days.size());
    // The first labelled index is (n-1) mod step: 10 days with step 3 label days 0, 3, 6 and 9.
    for (int i = (n - 1) % step; i < n; i += step)
        m_dayAxis->append(m_days[size_t(i)].toString(QStringLiteral("MM. dd.")), i);
}

bool StatsPage::saveImage(const QString& path, QString* error) {
    const QImage image = m_charts->grab().toImage();
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // save leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void StatsPage::saveImageClicked() {
    // A cancelled dialog returns an empty path, and nothing is written.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Kép mentése"), QStringLiteral("statisztika.png"),
                                     QStringLiteral("PNG kép (*.png)"));
    if (path.isEmpty()) return;
    QString error;
    if (!saveImage(path, &error))
        QMessageBox::warning(this, QStringLiteral("Drevan üzenet"),
                             QStringLiteral("A kép nem menthető: %1").arg(error));
}

} // namespace drevan

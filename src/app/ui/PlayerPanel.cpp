/*
 * Builds the player strip (four transport buttons, a copy button and a waveform) and ties it to a
 * media::PlaybackController, which holds the playback rules. The panel owns an AudioOutput, a
 * MediaPlayer built on it and a controller built on the player. attach() must run before the call
 * list, time panel or progress bar are used: it feeds the call list's current row to the
 * controller and borrows a progress bar that it shares with a filtering run through m_filtering.
 * Each displayChanged from the controller ends in showState, which redraws the panel from the
 * controller's state.
 */
#include "app/ui/PlayerPanel.h"

#include "app/ui/WaveformView.h"

#include "calls/CallStore.h"
#include "media/QtAudioOutput.h"
#include "platform/NativePath.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace drevan {

using PC = media::PlaybackController;

PlayerPanel::PlayerPanel(QWidget* parent, std::unique_ptr<media::AudioOutput> output)
    : QWidget(parent), m_output(output ? std::move(output) : std::make_unique<media::QtAudioOutput>()) {
    setObjectName(QStringLiteral("MediaPlayer"));
    // The player is built on the output and the controller on the player, so this order cannot
    // change.
    m_player = std::make_unique<media::MediaPlayer>(*m_output);
    m_controller = std::make_unique<PC>(*m_player);
    // Until attach() supplies a handler, the controller's errors are dropped. The second hook lets
    // the controller ask which recording the current row names.
    m_controller->setHooks({[this](const AppError& e) {
                                if (m_report) m_report(e);
                            },
                            [this] { return currentRecording(); }});

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // Each button starts disabled until showState enables it. A Button value is both what a click
    // sends and the bit that showState tests, so the values must stay distinct bits.
    auto make = [&](const char* name, QStyle::StandardPixmap icon, const QString& text, PC::Button kind) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setText(text);
        b->setToolTip(text);
        b->setAccessibleName(text);
        b->setFocusPolicy(Qt::StrongFocus); // reachable with Tab, pressed with Space
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, kind] { m_controller->MediaPlayerClick(kind); });
        row->addWidget(b);
        return b;
    };
    m_play = make("btPlay", QStyle::SP_MediaPlay, QStringLiteral("Lejátszás"), PC::btPlay);
    m_stop = make("btStop", QStyle::SP_MediaStop, QStringLiteral("Megállítás"), PC::btStop);
    m_step = make("btStep", QStyle::SP_MediaSeekForward, QStringLiteral("Előre 3 mp"), PC::btStep);
    m_back = make("btBack", QStyle::SP_MediaSeekBackward, QStringLiteral("Vissza 3 mp"), PC::btBack);
    row->addStretch(1);
    v->addLayout(row);

    m_saveCopy =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Másolat"), this);
    m_saveCopy->setObjectName(QStringLiteral("Button_Savefile"));
    m_saveCopy->setToolTip(QStringLiteral("Másolat készítése a felvételről"));
    m_saveCopy->setAccessibleName(QStringLiteral("Másolat készítése a felvételről"));
    connect(m_saveCopy, &QPushButton::clicked, this, &PlayerPanel::Button_SavefileClick);
    v->addWidget(m_saveCopy);

    // A click on the waveform seeks as a click on the progress bar does: only while playing.
    m_waveform = new WaveformView(this);
    m_waveform->setAccessibleName(QStringLiteral("Hullámforma"));
    m_waveform->setToolTip(QStringLiteral("A felvétel hullámformája; lejátszás közben kattintással ugrik"));
    v->addWidget(m_waveform);
    // The fraction is scaled to the controller's progress range: 0.25 of a maximum of 60000 seeks
    // to 15000.
    connect(m_waveform, &WaveformView::seekRequested, this, [this](double fraction) {
        if (m_controller->isPlaying())
            m_controller->seekTo(qint64(fraction * double(m_controller->progressMaximum())));
    });

    connect(m_controller.get(), &PC::displayChanged, this, &PlayerPanel::showState);
}

// The controller goes first, then the player, each before the thing it was built on. The
// controller's connections to this panel end before the panel's child widgets are destroyed.
PlayerPanel::~PlayerPanel() {
    m_controller.reset();
    m_player.reset();
}

// All three widgets are used without null checks from here on. The table must already have its
// model and selection model, because both are connected here.
void PlayerPanel::attach(QTableView* calls, QLabel* timePanel, QProgressBar* progress,
                         std::function<void(const AppError&)> reportError) {
    m_calls = calls;
    m_time = timePanel;
    m_progress = progress;
    m_report = std::move(reportError);
    // The time panel keeps no accessible name of its own: assistive tools read its text,
    // which is the running time.
    m_progress->setAccessibleName(QStringLiteral("Lejátszás állása"));
    m_progress->installEventFilter(this);
    m_calls->installEventFilter(this);
    connect(m_calls->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PlayerPanel::selectCurrentRow);
    // The current row follows its call through builds, sorts, filters and new calls;
    // the selection rule runs again for whatever is current afterwards.
    QAbstractItemModel* model = m_calls->model();
    connect(model, &QAbstractItemModel::layoutChanged, this, &PlayerPanel::selectCurrentRow);
    connect(model, &QAbstractItemModel::modelReset, this, &PlayerPanel::selectCurrentRow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &PlayerPanel::selectCurrentRow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &PlayerPanel::selectCurrentRow);
    // Brings the buttons, time and bar into line with the controller straight away.
    showState();
}

// Reads the file column of the current row, whatever column the current cell is in. Gives nothing
// before attach() or when no row is current.
std::optional<QString> PlayerPanel::currentRecording() const {
    if (!m_calls) return std::nullopt;
    const QModelIndex current = m_calls->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return m_calls->model()->index(current.row(), calls::ColFile).data().toString();
}

void PlayerPanel::selectCurrentRow() {
    m_controller->StringGrid_CallsSelectCell(currentRecording());
}

void PlayerPanel::showState() {
    const unsigned on = m_controller->enabledButtons();
    m_play->setEnabled(on & PC::btPlay);
    m_stop->setEnabled(on & PC::btStop);
    m_step->setEnabled(on & PC::btStep);
    m_back->setEnabled(on & PC::btBack);
    const QString& selected = m_controller->SelectedWavFile;
    m_waveform->setRecording(selected.isEmpty() ? QString() : paths::toNative(selected));
    // The played fraction, for example 15000 of 60000 is 0.25. It is -1 when nothing plays or the
    // length is still zero, which also keeps the division off a zero maximum.
    m_waveform->setPosition(m_controller->isPlaying() && m_controller->progressMaximum() > 0
                                ? double(m_controller->progressPosition()) /
                                      double(m_controller->progressMaximum())
                                : -1.0);
    if (!m_time) return;
    m_time->setText(m_controller->timeText());
    // While a filtering owns the shared bar, the player leaves it alone; filterFinished() calls
    // this again to take it back.
    if (m_filtering) return;
    // Before any recording has a length the panel keeps its scale of 100: a bar of
    // range 0..0 would show the busy animation.
    const qint64 length = m_controller->progressMaximum();
    // Capped at INT_MAX because the bar takes an int: a length of 180000 gives a range of
    // 0..180000. The value is capped at the same maximum, so it never runs past the end.
    const int maximum = length > 0 ? int(std::min<qint64>(length, INT_MAX)) : 100;
    if (m_progress->maximum() != maximum) m_progress->setRange(0, maximum);
    m_progress->setValue(int(std::min<qint64>(m_controller->progressPosition(), maximum)));
}

void PlayerPanel::showFilterProgress(int percent) {
    if (!m_progress) return;
    // The first report of a run, or a percent of 0 that starts a new run, takes the bar over on a
    // fixed 0..100 scale.
    if (!m_filtering || percent == 0) {
        m_filtering = true;
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
    }
    // The filter's progress only moves forward.
    if (percent > m_progress->value()) m_progress->setValue(std::min(percent, 100));
}

void PlayerPanel::filterFinished() {
    if (!m_filtering) return;
    m_filtering = false;
    // The panel goes back to the player: the place of a playing recording, else empty
    // (a full bar left from the filtering would read as something still under way).
    showState();
}

void PlayerPanel::Button_SavefileClick() {
    // The namespace qualifier calls the free function, not this member of the same name. The
    // top-level window parents the dialogs.
    drevan::Button_SavefileClick(window(), m_controller->SelectedWavFile, copyDialogs,
                                 [this](const AppError& e) {
                                     if (m_report) m_report(e);
                                 });
}

bool PlayerPanel::eventFilter(QObject* watched, QEvent* event) {
    // Space without modifiers on the call list toggles playback and is consumed, so the table
    // never sees it.
    if (watched == m_calls && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            m_controller->togglePlay();
            return true;
        }
    }
    if (watched == m_progress && m_controller->isPlaying() && !m_filtering &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            // The pointer's x over the bar's width, clamped so that a drag past either end stays
            // at 0 or 1; a width of at least 1 keeps the division defined. For example, x 50 on a
            // 200-pixel bar with a maximum of 60000 gives 15000.
            const double at = std::clamp(mouse->position().x() / std::max(1, m_progress->width()), 0.0, 1.0);
            const qint64 ms = qint64(at * double(m_controller->progressMaximum()));
            // A drag restarts the sound only for moves a listener can tell apart.
            if (event->type() == QEvent::MouseButtonPress || std::abs(ms - m_dragSeek) >= 250) {
                m_dragSeek = ms;
                m_controller->seekTo(ms);
            }
            // Left-button presses and moves are consumed even when skipped, so the bar never
            // handles them itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace drevan

#pragma once
// Long steps on the main thread (local search, reply processing, list build, filtering,
// phone-book propagation) pause now and then to let the window breathe. Whatever would
// change their data and arrives during such a pause waits here, in one queue, and runs
// after the step, in the order it came. Every entry point that changes the call list,
// the phone book or the connection state goes through StepGate::run.
#include "platform/Errors.h"

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

namespace drevan {

enum class StepKind { LocalSearch, ReplyProcessing, ListBuild, Filtering, Sorting, BookPropagation };

// Paces the pauses of a hot loop: due after ~50 ms of work. Pausing on every record
// costs more than the work itself. All pacers read one clock that tests can drive.
class Pacer {
  public:
    static constexpr qint64 kIntervalMs = 50;
    Pacer() { restart(); }
    bool due() const { return now() - m_start >= kIntervalMs; }
    void restart() { m_start = now(); }

    // Milliseconds of a monotonic clock; tests replace it (an empty function restores it).
    static qint64 now();
    static void setClock(std::function<qint64()> clock);

  private:
    qint64 m_start = 0;
};

class StepGate : public QObject {
    Q_OBJECT
  public:
    using Work = std::function<void()>;

    explicit StepGate(QObject* parent = nullptr) : QObject(parent) {}

    // Runs `work` now, or, while a long step runs or earlier work still waits, after
    // them. Work called from inside running work (not from a pause) runs at once: it is
    // part of that work. An AppError leaving the work goes to the reporter.
    void run(Work work);

    // Marks a long step for as long as it lives. A null gate marks nothing.
    class Step {
      public:
        Step(StepGate* gate, StepKind kind);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        StepGate* m_gate;
    };

    bool isBusy() const { return !m_steps.empty(); }
    bool hasWaitingWork() const { return !m_waiting.empty(); }

    // A pause of the running step: lets pending window events run. False when the
    // step must stop because the window is closing.
    bool pause();

    // Set while the window closes: running steps stop at their next pause and waiting
    // work is dropped.
    void setAbortFlag(const bool* flag) { m_abort = flag; }
    bool aborted() const { return m_abort && *m_abort; }
    // Whether work started now would have to wait.
    bool mustWait() const { return !m_steps.empty() || (!m_running && !m_waiting.empty()); }

    void setBreathe(std::function<void()> breathe) { m_breathe = std::move(breathe); }
    void setReporter(std::function<void(const AppError&)> report) { m_report = std::move(report); }

    // Test hook: called at every pause, before the window breathes, with the kind of the
    // innermost running step and the number of its pauses before this one.
    std::function<void(StepKind kind, int pause)> pauseHook;

  private:
    struct Running {
        StepKind kind;
        int pauses = 0;
    };
    void execute(Work& work);
    void drain();

    std::vector<Running> m_steps;
    std::deque<Work> m_waiting;
    std::function<void()> m_breathe;
    std::function<void(const AppError&)> m_report;
    bool m_running = false; // work is executing (inline or from the queue)
    bool m_draining = false;
    const bool* m_abort = nullptr;
};

} // namespace drevan

#include "platform/LongSteps.h"

#include <QElapsedTimer>

namespace drevan {
namespace {
std::function<qint64()>& testClock() {
    static std::function<qint64()> clock;
    return clock;
}
} // namespace

qint64 Pacer::now() {
    if (const auto& clock = testClock()) return clock();
    static QElapsedTimer monotonic = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return monotonic.elapsed();
}

void Pacer::setClock(std::function<qint64()> clock) {
    testClock() = std::move(clock);
}

StepGate::Step::Step(StepGate* gate, StepKind kind) : m_gate(gate) {
    if (m_gate) m_gate->m_steps.push_back({kind, 0});
}

StepGate::Step::~Step() {
    if (!m_gate) return;
    m_gate->m_steps.pop_back();
    // Work that waited runs once the step has unwound: right after the work that opened
    // the step, or, for a step opened outside any work, from the event loop.
    if (m_gate->m_steps.empty() && !m_gate->m_waiting.empty() && !m_gate->m_running)
        QMetaObject::invokeMethod(m_gate, &StepGate::drain, Qt::QueuedConnection);
}

void StepGate::run(Work work) {
    if (mustWait()) {
        m_waiting.push_back(std::move(work)); // behind what came earlier
        drain();
        return;
    }
    execute(work);
}

void StepGate::execute(Work& work) {
    const bool outermost = !m_running;
    m_running = true;
    try {
        work();
    } catch (const AppError& e) {
        if (outermost) m_running = false;
        if (!m_report) throw;
        m_report(e);
    }
    if (!outermost) return;
    m_running = false;
    drain();
}

void StepGate::drain() {
    if (m_draining || m_running || !m_steps.empty()) return;
    m_draining = true;
    while (m_steps.empty() && !m_waiting.empty()) {
        if (aborted()) {
            m_waiting.clear(); // the window is closing: nothing of it would be seen
            break;
        }
        Work work = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running = true;
        try {
            work();
        } catch (const AppError& e) {
            m_running = false;
            if (!m_report) {
                m_draining = false;
                throw;
            }
            m_report(e);
        }
        m_running = false;
    }
    m_draining = false;
}

bool StepGate::pause() {
    if (!m_steps.empty()) {
        Running& step = m_steps.back();
        const int n = step.pauses++;
        if (pauseHook) pauseHook(step.kind, n);
    }
    if (m_breathe) m_breathe();
    return !aborted();
}

} // namespace drevan

#pragma once
// The outcome of a step of the libraries that can fail for a reason outside the program
// (a file, a disk, the system's setup): its value, or the text that says why not. The
// libraries neither throw nor hand back a flag beside an error string; the client's core
// turns a failure into an AppError at its boundary, and the tools print it.
#include "platform/Errors.h"

#include <QString>

#include <utility>
#include <variant>

namespace drevan {

struct Failure {
    QString text;
    // The kind of error the client reports it as (a file that cannot be created ends
    // the program without saving more).
    AppError::Kind kind = AppError::Kind::General;
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_outcome(std::move(value)) {}
    Result(Failure failure) : m_outcome(std::move(failure)) {}

    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(m_outcome); }
    T& value() { return std::get<0>(m_outcome); }
    const Failure& failure() const { return std::get<1>(m_outcome); }
    const QString& error() const { return failure().text; }
    AppError toAppError() const { return AppError(failure().kind, failure().text); }

  private:
    std::variant<T, Failure> m_outcome;
};

// A step that gives nothing but its success.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_failure(std::move(failure)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return m_failure; }
    const QString& error() const { return m_failure.text; }
    AppError toAppError() const { return AppError(m_failure.kind, m_failure.text); }

  private:
    bool m_failed = false;
    Failure m_failure;
};

using Status = Result<void>;

} // namespace drevan

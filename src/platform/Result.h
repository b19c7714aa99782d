#pragma once
// The outcome of a step of the libraries that can fail for a reason outside the program
// (a file, a disk, the system's setup): its value, or the text that says why not. The
// libraries neither throw nor hand back a flag beside an error string; the client's core
// turns a failure into an AppError at its boundary, and the tools print it.
#include "platform/Errors.h"

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

namespace drevan {

struct Failure {
    // What a caller may want to treat apart from other failures: a file that is not
    // there (a setting then has its default) or one larger than its reader takes.
    enum class Cause { Other, Missing, TooLarge };

    QString text;
    // The kind of error the client reports it as (a file that cannot be created ends
    // the program without saving more).
    AppError::Kind kind = AppError::Kind::General;
    Cause cause = Cause::Other;
};

template <class T> class [[nodiscard]] Result {
  public:
    // Anything the value can be made from, as a function returning T would take it
    // (`return std::nullopt;` for an optional value, a QStringList for a QStringList).
    template <class U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             std::is_constructible_v<T, U&&>) explicit(!std::is_convertible_v<U&&, T>) Result(U&& value)
        : m_outcome(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : m_outcome(std::in_place_index<1>, std::move(failure)) {}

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

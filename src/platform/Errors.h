#pragma once
// The project's own exception. Errors never cross a Qt event handler as exceptions:
// each event entry catches AppError and reports it through the application's error
// handler with its kind and message.
#include <QString>
#include <exception>

namespace drevan {

class AppError : public std::exception {
  public:
    enum class Kind { General, FileCreate, FileOpen, Registry, Convert, Reply };
    AppError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    explicit AppError(QString message) : AppError(Kind::General, std::move(message)) {}
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // Short name shown on the first line of the error box.
    QString kindName() const;
    const char* what() const noexcept override { return "drevan::AppError"; }

  private:
    Kind m_kind;
    QString m_message;
};

inline QString AppError::kindName() const {
    switch (m_kind) {
    case Kind::FileCreate:
        return QStringLiteral("EFCreateError");
    case Kind::FileOpen:
        return QStringLiteral("EFOpenError");
    case Kind::Registry:
        return QStringLiteral("ERegistryException");
    case Kind::Convert:
        return QStringLiteral("EConvertError");
    case Kind::Reply:
        return QStringLiteral("EReplyError");
    case Kind::General:
        break;
    }
    // Errors of no kind of their own, such as a missing password: a Hungarian heading.
    return QStringLiteral("Hiba");
}

} // namespace drevan

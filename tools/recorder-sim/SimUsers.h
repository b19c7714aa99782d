#pragma once
// The simulator's users, read from a text file (UTF-8, an optional byte-order mark):
//   password;name;access mask
// one user per line; empty lines and lines starting with '#' are skipped. The password
// is everything before the first ';' (taken exactly, blanks included), the mask
// everything after the last one (decimal or 0x hexadecimal, at most 32 bits), the name
// what lies between (trimmed).
#include <QList>
#include <QString>

namespace drevan::sim {

struct SimUser {
    QString password;
    QString name;
    quint32 mask = 0;
};

class SimUsers {
  public:
    // Throws AppError naming the file and line of the first fault.
    static SimUsers load(const QString& path);
    static SimUsers parse(const QString& text, const QString& origin = QStringLiteral("users"));

    const SimUser* find(const QString& password) const;
    const QList<SimUser>& all() const { return m_users; }

  private:
    QList<SimUser> m_users;
};

} // namespace drevan::sim

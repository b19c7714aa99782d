/*
 * Reads the simulator's users from a text file of password;name;mask lines and looks them up by
 * password. parse checks each line in turn and throws AppError naming the origin and the 1-based
 * line at the first bad one, so a file either loads whole or not at all; find is a linear search
 * on the exact password.
 */
#include "SimUsers.h"

#include "platform/Codec.h"
#include "platform/Errors.h"

#include <QFile>

namespace drevan::sim {

using drevan::AppError;

namespace {

// Words the client takes for frame markers or section keywords wherever they stand as a
// whole line; a user name equal to one would derail its reading of the access section.
bool isProtocolWord(const QString& s) {
    // The comparison below ignores case, so Data: or END is refused too.
    static const char* const words[] = {"data:",  ":end", "pathlist", "datfiles", "lost",
                                        "ldata",  "done", "state",    "newcall",  "caller",
                                        "access", "exit", "wavs",     "actmsd",   "mode"};
    for (const char* w : words)
        if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

SimUsers SimUsers::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(AppError::Kind::FileOpen,
                       QStringLiteral("Cannot read the users file %1: %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    // A UTF-8 byte order mark is dropped so that it does not become part of the first password.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return parse(QString::fromUtf8(bytes), path);
}

SimUsers SimUsers::parse(const QString& text, const QString& origin) {
    SimUsers users;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting on LF and chopping one CR accepts both LF and CR LF files.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        auto fail = [&](const QString& why) {
            return AppError(AppError::Kind::Convert,
                            QStringLiteral("%1, line %2: %3").arg(origin).arg(i + 1).arg(why));
        };
        const qsizetype first = line.indexOf(QLatin1Char(';'));
        const qsizetype last = line.lastIndexOf(QLatin1Char(';'));
        // At least two semicolons are required, and the name takes everything between the first
        // and the last: pw;Ann;B;0x3 gives password pw, name Ann;B and mask 3.
        if (first < 0 || first == last) throw fail(QStringLiteral("expected password;name;mask"));
        SimUser u;
        // The password is not trimmed, so spaces around it are part of it.
        u.password = line.left(first);
        u.name = line.mid(first + 1, last - first - 1).trimmed();
        const QString maskText = line.mid(last + 1).trimmed();
        bool ok = false;
        // A 0x prefix in either case selects hex, so 0x1F and 31 give the same mask; values beyond
        // 32 bits are refused below.
        const qulonglong mask = maskText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                    ? maskText.mid(2).toULongLong(&ok, 16)
                                    : maskText.toULongLong(&ok, 10);
        if (!ok || mask > 0xFFFFFFFFull) throw fail(QStringLiteral("the mask must be a 32-bit number"));
        u.mask = quint32(mask);
        if (u.password.isEmpty()) throw fail(QStringLiteral("empty password"));
        // An empty value line would be dropped by the client and shift every later value.
        if (u.name.isEmpty()) throw fail(QStringLiteral("empty name"));
        if (isProtocolWord(u.name))
            throw fail(QStringLiteral("the name %1 is a protocol keyword").arg(u.name));
        if (!drevan::codec::canEncodeAnsi(u.name))
            throw fail(QStringLiteral("the name %1 does not fit the 8-bit code page").arg(u.name));
        // Passwords identify users, so with a duplicate, find would only ever return the earlier
        // user.
        if (users.find(u.password)) throw fail(QStringLiteral("a second user with the same password"));
        users.m_users.append(u);
    }
    return users;
}

const SimUser* SimUsers::find(const QString& password) const {
    for (const SimUser& u : m_users)
        if (u.password == password) return &u;
    return nullptr;
}

} // namespace drevan::sim

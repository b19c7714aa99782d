/*
 * Maps Windows-form recorder paths onto the local file system. UNC paths go under a network root,
 * and drive-letter paths go under a per-letter folder. Each root comes from an in-process
 * override, then an environment variable, then a fixed default. Any other path only has its
 * backslashes turned into slashes. Every result then passes through resolveCase, which repairs
 * letter case component by component against what is on disk, while the file-name helpers work on
 * either form without touching the disk.
 */
#include "platform/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace drevan::paths {
namespace {
QString& networkRootOverride() {
    static QString value;
    return value;
}
QHash<QChar, QString>& driveOverrides() {
    static QHash<QChar, QString> value;
    return value;
}

// Resolves each component of an absolute native path: exact if it exists, else the
// first entry of the parent folder that equals it without regard to case.
QString resolveCase(const QString& path) {
    // A path that exists as written comes back at once, without listing any folder.
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'));
    QString current = absolute ? QStringLiteral("/") : QString();
    bool first = true;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Empty parts come from a leading slash, doubled slashes or a trailing slash.
        if (part.isEmpty()) {
            // keep a trailing slash, skip doubled separators
            if (i == parts.size() - 1 && !first) current += QLatin1Char('/');
            continue;
        }
        QString candidate = current;
        if (!candidate.isEmpty() && !candidate.endsWith(QLatin1Char('/'))) candidate += QLatin1Char('/');
        candidate += part;
        if (!QFileInfo::exists(candidate) && part != QLatin1String(".") && part != QLatin1String("..")) {
            // A relative path starts its listing in the working directory.
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                // The first match in listing order wins. With no match the part stays as written,
                // and the parts after it are joined on unchanged.
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    candidate = current;
                    if (!candidate.isEmpty() && !candidate.endsWith(QLatin1Char('/')))
                        candidate += QLatin1Char('/');
                    candidate += e;
                    break;
                }
            }
        }
        current = candidate;
        first = false;
    }
    return current;
}
} // namespace

QString networkRoot() {
    // An override set by setNetworkRoot comes first; an empty override counts as none.
    if (!networkRootOverride().isEmpty()) return networkRootOverride();
    const QByteArray env = qgetenv("DREVAN_NETWORK_ROOT");
    return env.isEmpty() ? QStringLiteral("/mnt/drevan") : QString::fromLocal8Bit(env);
}

void setNetworkRoot(const QString& root) {
    networkRootOverride() = root;
}

QString driveRoot(QChar letter) {
    const QChar up = letter.toUpper();
    if (driveOverrides().contains(up)) return driveOverrides().value(up);
    // The variable takes the upper-case letter: 'd' reads DREVAN_DRIVE_D and otherwise falls back
    // to "/mnt/d".
    const QByteArray var = QByteArray("DREVAN_DRIVE_") + char(up.toLatin1());
    const QByteArray env = qgetenv(var.constData());
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QStringLiteral("/mnt/") + letter.toLower();
}

void setDriveRoot(QChar letter, const QString& folder) {
    // An empty folder removes the override, so the variable or default applies again.
    if (folder.isEmpty())
        driveOverrides().remove(letter.toUpper());
    else
        driveOverrides().insert(letter.toUpper(), folder);
}

QString toNative(const QString& p) {
    if (p.isEmpty()) return p;
    QString out;
    if (p.startsWith(QLatin1String("\\\\"))) {
        QString rest = p.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString root = networkRoot();
        // The size check keeps a root of "/" intact. With root "/mnt/drevan/", "\\HOST\C\Rec"
        // becomes "/mnt/drevan/HOST/C/Rec".
        while (root.endsWith(QLatin1Char('/')) && root.size() > 1)
            root.chop(1);
        out = root + QLatin1Char('/') + rest;
    } else if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128) {
        QString rest = p.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString root = driveRoot(p[0]);
        while (root.endsWith(QLatin1Char('/')) && root.size() > 1)
            root.chop(1);
        // Both "C:Rec" and "C:\Rec" become <root>/Rec, for example "/mnt/c/Rec".
        if (!rest.startsWith(QLatin1Char('/'))) rest.prepend(QLatin1Char('/'));
        out = root + rest;
    } else {
        // A native folder from the settings still gets "\Incall\" and the like appended
        // by the logic, so backslashes become slashes here too.
        out = p;
        out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return resolveCase(out);
}

QString fileNameOf(const QString& path) {
    qsizetype cut = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        // Takes the last separator of either form. "C:\Rec\a.wav" and "C:a.wav" both give "a.wav",
        // and a path without one is returned whole because cut stays -1.
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) {
            cut = i;
            break;
        }
    }
    return path.mid(cut + 1);
}

QString baseFileName(const QString& path) {
    QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot, so "a.b.wav" gives "a.b" and ".ini" gives an empty name.
    if (dot >= 0) name.truncate(dot);
    return name;
}

} // namespace drevan::paths

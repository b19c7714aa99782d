/*
 * Resolves the per-user data folder and the program's own path; a path set by main() takes
 * precedence over what Qt reports.
 */
#include "platform/AppData.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace drevan {
namespace {
QString& programPathOverride() {
    static QString value;
    return value;
}
} // namespace

QString appDataFolder(const QString& name) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no config location, nothing is created and the caller gets an empty string.
    if (base.isEmpty()) return {};
    base = QDir(base).absolutePath();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QString folder = base + name;
    if (!QDir().mkpath(folder)) return {};
    return folder;
}

QString programFilePath() {
    if (!programPathOverride().isEmpty()) return programPathOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    // Before a QCoreApplication exists, and with nothing set, only the bare name is left.
    return QStringLiteral("drevan-lister");
}

void setProgramFilePath(const QString& path) {
    programPathOverride() = path;
}

QString startedProgramPath(const QString& argv0) {
    // QCoreApplication::applicationFilePath() reads /proc/self/exe, which is the
    // link's target: the name the program was started under would be lost.
    if (argv0.contains(QLatin1Char('/'))) return QDir::cleanPath(QDir::current().absoluteFilePath(argv0));
    // A bare name is looked up in PATH; when it is not found there, the application's folder is
    // assumed.
    if (!argv0.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(argv0);
        if (!found.isEmpty()) return QDir::cleanPath(QDir::current().absoluteFilePath(found));
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath() + QLatin1Char('/') + argv0;
    }
    // An empty argv0 falls back to programFilePath().
    return programFilePath();
}

} // namespace drevan

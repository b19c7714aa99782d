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
    return QStringLiteral("drevan-lister");
}

void setProgramFilePath(const QString& path) { programPathOverride() = path; }

} // namespace drevan

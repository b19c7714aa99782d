/*
 * Reads the local installation's folders from the machine store and keeps the four export settings
 * in the user store, under one of two keys chosen by whether the installation was found. Every
 * read goes through valueOrNothing, so a wrongly typed value falls back to empty or a default and
 * its name is collected for the caller's report instead of stopping the read. Saving loads the
 * store first and refuses to write when that load fails, so other keys in it are not lost.
 */
#include "config/RegistrySettings.h"

#include "platform/Errors.h"

#include <QDir>

namespace drevan {
namespace {

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// The key both saving and loading start from; loading falls back to the other one.
QString exportKey(bool drevanIsOk) {
    return key(drevanIsOk ? kDrevanMasterKey : kDrevanListerKey);
}

// A value of the wrong type was not written by this program; it must not stop the start.
// It reads as missing, and its name is kept for the report.
template <typename T>
std::optional<T> valueOrNothing(const Result<std::optional<T>>& read, const QString& name,
                                QStringList* wrongType) {
    // A missing value is still a successful read holding nothing and is not named; only a failed
    // read, a value of the wrong type, adds its name.
    if (read) return read.value();
    if (wrongType) wrongType->append(name);
    return std::nullopt;
}

} // namespace

bool CheckDrevanKey(FPathList& drevan, const RegistryFile& machine, QStringList* wrongType) {
    const QString k = key(kDrevanMasterKey);
    // No key means no installation: `drevan` is left as it was and the caller keeps its earlier
    // folders.
    if (!machine.keyExists(k)) return false;
    auto text = [&](const QString& name) {
        return valueOrNothing(machine.readString(k, name), name, wrongType).value_or(QString());
    };
    drevan.SystemDir = text(QStringLiteral("SysPath"));
    drevan.ProgPath = text(QStringLiteral("Program"));
    drevan.PathMaster = text(QStringLiteral("PathMaster"));
    drevan.PathSlave = text(QStringLiteral("PathSlave"));
    // Must come after the two data folders are read, since the recordings folders are derived from
    // them.
    drevan.deriveRecordPaths();
    drevan.TBookPath = drevan.SystemDir;
    drevan.LostCalls = drevan.SystemDir;
    return true;
}

bool CheckDrevanKey(FPathList& drevan, QStringList* wrongType) {
    RegistryFile machine(RegistryFile::machineFilePath());
    // An unreadable machine store returns before the lookup, so it counts as no installation and
    // leaves `drevan` unchanged.
    if (!machine.load()) return false;
    return CheckDrevanKey(drevan, machine, wrongType);
}

AppError wrongTypeError(const QStringList& names) {
    QStringList quoted;
    // Each name is quoted and joined, e.g. SysPath and Program give 'SysPath', 'Program'.
    for (const QString& n : names)
        quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
    return AppError(AppError::Kind::Registry,
                    QStringLiteral("Invalid data type for %1").arg(quoted.join(QStringLiteral(", "))));
}

ExportSettings defaultExportSettings() {
    ExportSettings s;
    s.toXLS = QDir::homePath();
    return s;
}

Status Save_RegData(const ExportSettings& values, bool drevanIsOk, const QString& userStorePath) {
    RegistryFile store(userStorePath);
    // Rewriting a store that could not be read would lose whatever else it holds.
    if (const Status read = store.load(); !read)
        return Failure{
            QStringLiteral("Cannot read the registry file \"%1\". %2").arg(userStorePath, read.error()),
            AppError::Kind::Registry};
    const QString k = exportKey(drevanIsOk);
    store.createKey(k);
    store.writeString(k, QStringLiteral("toDOC"), values.toDOC);
    store.writeString(k, QStringLiteral("toXLS"), values.toXLS);
    // Flags go out as DWORD 1 or 0; loading treats any non-zero value as on.
    store.writeDword(k, QStringLiteral("opDOC"), values.opDOC ? 1 : 0);
    store.writeDword(k, QStringLiteral("opXLS"), values.opXLS ? 1 : 0);
    if (const Status saved = store.save(); !saved)
        return Failure{
            QStringLiteral("Cannot write the registry file \"%1\". %2").arg(userStorePath, saved.error()),
            AppError::Kind::Registry};
    return {};
}

ExportSettings loadExportSettings(bool drevanIsOk, const QString& userStorePath, ExportLoad* status) {
    ExportLoad ignored;
    ExportLoad& st = status ? *status : ignored;
    // Reset first, so a reused status object carries no names from an earlier call.
    st = ExportLoad{};
    ExportSettings s = defaultExportSettings();
    RegistryFile store(userStorePath);
    if (!store.load()) {
        st.storeReadable = false;
        return s;
    }
    QString k = exportKey(drevanIsOk);
    // Values saved while the installation state differed are still found under the other key.
    if (!store.keyExists(k)) k = exportKey(!drevanIsOk);
    // Neither key present: defaults are returned and the load still counts as complete.
    if (!store.keyExists(k)) return s;
    auto text = [&](const QString& name, const QString& fallback) {
        return valueOrNothing(store.readString(k, name), name, &st.wrongType).value_or(fallback);
    };
    auto flag = [&](const QString& name, bool fallback) {
        return valueOrNothing(store.readDword(k, name), name, &st.wrongType).value_or(fallback) != 0;
    };
    s.toDOC = text(QStringLiteral("toDOC"), s.toDOC);
    s.toXLS = text(QStringLiteral("toXLS"), s.toXLS);
    s.opDOC = flag(QStringLiteral("opDOC"), s.opDOC);
    s.opXLS = flag(QStringLiteral("opXLS"), s.opXLS);
    return s;
}

} // namespace drevan

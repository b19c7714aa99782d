#include "config/RegistrySettings.h"

#include "platform/Errors.h"

#include <QDir>

namespace drevan {
namespace {

QString key(const char* k) {
    return QString::fromLatin1(k);
}

QString exportKey(bool drevanIsOk) {
    return key(drevanIsOk ? kDrevanMasterKey : kDrevanListerKey);
}

// A value of the wrong type was not written by this program; it must not stop the start.
template <typename Read> auto valueOrNothing(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const AppError&) {
        return std::nullopt;
    }
}

} // namespace

bool CheckDrevanKey(FPathList& drevan, const RegistryFile& machine) {
    const QString k = key(kDrevanMasterKey);
    if (!machine.keyExists(k)) return false;
    FPathList read = drevan;
    read.SystemDir = machine.readString(k, QStringLiteral("SysPath")).value_or(QString());
    read.ProgPath = machine.readString(k, QStringLiteral("Program")).value_or(QString());
    read.PathMaster = machine.readString(k, QStringLiteral("PathMaster")).value_or(QString());
    read.PathSlave = machine.readString(k, QStringLiteral("PathSlave")).value_or(QString());
    read.deriveRecordPaths();
    read.TBookPath = read.SystemDir;
    read.LostCalls = read.SystemDir;
    drevan = read;
    return true;
}

bool CheckDrevanKey(FPathList& drevan) {
    RegistryFile machine(RegistryFile::machineFilePath());
    if (!machine.load()) return false;
    return CheckDrevanKey(drevan, machine);
}

ExportSettings defaultExportSettings() {
    ExportSettings s;
    s.toXLS = QDir::homePath();
    return s;
}

QString Save_RegData(const ExportSettings& values, bool drevanIsOk, const QString& userStorePath) {
    RegistryFile store(userStorePath);
    // Rewriting a store that could not be read would lose whatever else it holds.
    if (!store.load())
        return QStringLiteral("Cannot read the registry file \"%1\". %2")
            .arg(userStorePath, store.loadError());
    const QString k = exportKey(drevanIsOk);
    store.createKey(k);
    store.writeString(k, QStringLiteral("toDOC"), values.toDOC);
    store.writeString(k, QStringLiteral("toXLS"), values.toXLS);
    store.writeDword(k, QStringLiteral("opDOC"), values.opDOC ? 1 : 0);
    store.writeDword(k, QStringLiteral("opXLS"), values.opXLS ? 1 : 0);
    QString error;
    if (!store.save(&error))
        return QStringLiteral("Cannot write the registry file \"%1\". %2").arg(userStorePath, error);
    return {};
}

ExportSettings loadExportSettings(bool drevanIsOk, const QString& userStorePath) {
    ExportSettings s = defaultExportSettings();
    RegistryFile store(userStorePath);
    if (!store.load()) return s;
    QString k = exportKey(drevanIsOk);
    if (!store.keyExists(k)) k = exportKey(!drevanIsOk);
    if (!store.keyExists(k)) return s;
    s.toDOC = valueOrNothing([&] { return store.readString(k, QStringLiteral("toDOC")); }).value_or(s.toDOC);
    s.toXLS = valueOrNothing([&] { return store.readString(k, QStringLiteral("toXLS")); }).value_or(s.toXLS);
    s.opDOC =
        valueOrNothing([&] { return store.readDword(k, QStringLiteral("opDOC")); }).value_or(s.opDOC) != 0;
    s.opXLS =
        valueOrNothing([&] { return store.readDword(k, QStringLiteral("opXLS")); }).value_or(s.opXLS) != 0;
    return s;
}

} // namespace drevan

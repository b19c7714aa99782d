#pragma once
// What the program keeps in the registry: the local recorder installation's folders
// (read from the machine store) and the four export settings (written to the user
// store, read back at start).
#include "config/PathList.h"
#include "platform/Errors.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

namespace drevan {

inline constexpr const char* kDrevanMasterKey = "\\Software\\DrevanMaster";
inline constexpr const char* kDrevanListerKey = "\\Software\\DrevanLister";

// Whether the recorder software is installed here. When it is, `drevan` gets the
// installation's folders, its recordings folders ("\Voicelogs\" below the data folders)
// and the system folder as phone-book and lost-calls folder; otherwise `drevan` keeps
// what it held. A value of the wrong type reads as empty, like a missing one, and its
// name is added to `wrongType` for the caller to report: one odd value must not cost
// the rest of the start. A store that cannot be read counts as no installation.
bool CheckDrevanKey(FPathList& drevan, const RegistryFile& machine, QStringList* wrongType = nullptr);
// The machine store at RegistryFile::machineFilePath().
bool CheckDrevanKey(FPathList& drevan, QStringList* wrongType = nullptr);

// The error to show for values of the wrong type (names as CheckDrevanKey gives them).
AppError wrongTypeError(const QStringList& names);

struct ExportSettings {
    QString toDOC;      // default folder of document exports (Edit_doc)
    QString toXLS;      // default folder of spreadsheet exports (Edit_xls)
    bool opDOC = false; // open the document after saving
    bool opXLS = false; // open the spreadsheet after saving
    bool operator==(const ExportSettings&) const = default;
};

// The start-up values: the spreadsheet folder is the user's home folder, the rest
// empty or off.
ExportSettings defaultExportSettings();

// Writes "toDOC", "toXLS", "opDOC", "opXLS" in this order under \Software\DrevanMaster
// when the installation was found, else \Software\DrevanLister. A failure (kind
// Registry) says why the write was refused: the close steps must go on regardless.
Status Save_RegData(const ExportSettings& values, bool drevanIsOk,
                    const QString& userStorePath = RegistryFile::userFilePath());

// How the export values were read at start. Values that were not read whole must not
// be written back unchanged at close: that would replace what the store holds with
// defaults.
struct ExportLoad {
    bool storeReadable = true;
    QStringList wrongType; // names of values of the wrong type
    bool complete() const { return storeReadable && wrongType.isEmpty(); }
};

// The values Save_RegData wrote last, from the key it would write now (falling back to
// the other key); values that are missing or of the wrong type keep their defaults.
ExportSettings loadExportSettings(bool drevanIsOk,
                                  const QString& userStorePath = RegistryFile::userFilePath(),
                                  ExportLoad* status = nullptr);

} // namespace drevan

// The registry stand-in's reader: any bytes as the file. Never a crash; a value reads
// back as the type it was written with, and a dword written after the load reads back.
#include "platform/Registry.h"

#include <cstdlib>

using drevan::RegistryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegistryFile r(QStringLiteral("/nonexistent/registry.ini"));
    r.parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString key = QStringLiteral("\\Software\\DrevanMaster");
    for (const char* name : {"SysPath", "Program", "PathMaster", "PathSlave", "toXLS", "opXLS"}) {
        const QString n = QString::fromLatin1(name);
        const bool stringFailed = !r.readString(key, n).ok();
        const bool dwordFailed = !r.readDword(key, n).ok();
        // A value present is one type or the other, never both and never neither.
        if (stringFailed && dwordFailed) std::abort();
    }
    r.writeDword(key, QStringLiteral("opDOC"), 0xDEADBEEFu);
    const auto back = r.readDword(key, QStringLiteral("OPDOC"));
    if (!back.ok() || back.value() != 0xDEADBEEFu) std::abort();
    return 0;
}

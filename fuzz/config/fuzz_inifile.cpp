// Any bytes as a settings file: parsing never fails, and what was read is written and
// read back without change from the second round on.
#include "config/IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    drevan::IniFile ini;
    ini.parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& s : ini.sections())
        for (const QString& k : ini.keys(s)) {
            ini.readInteger(s, k, 0);
            ini.readBool(s, k, false);
        }
    const QByteArray first = ini.serialize();
    drevan::IniFile again;
    again.parse(first);
    const QByteArray second = again.serialize();
    drevan::IniFile third;
    third.parse(second);
    // The first write may still fold characters that the code page or UTF-8 cannot
    // carry; after that the file is stable.
    if (third.serialize() != second) std::abort();
    if (again.sections() != third.sections()) std::abort();
    return 0;
}

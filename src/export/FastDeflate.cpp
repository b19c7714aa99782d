#include "export/FastDeflate.h"

#include <dlfcn.h>

namespace drevan::exporting {
namespace {

thread_local int t_scopes = 0;

constexpr int kBestSpeed = 1; // zlib's Z_BEST_SPEED

} // namespace

FastDeflateScope::FastDeflateScope() {
    ++t_scopes;
}

FastDeflateScope::~FastDeflateScope() {
    --t_scopes;
}

int deflateLevelFor(int requested) {
    // 0 stores the entry as it is: a caller that asked for no compression keeps it.
    return t_scopes > 0 && requested != 0 ? kBestSpeed : requested;
}

} // namespace drevan::exporting

// minizip's own types, spelled without its header (only the runtime library is a
// dependency): zipFile is a pointer, uInt and uLong are unsigned int and unsigned long.
extern "C" {

__attribute__((visibility("default"))) int
zipOpenNewFileInZip4_64(void* file, const char* filename, const void* zipfi, const void* extrafield_local,
                        unsigned int size_extrafield_local, const void* extrafield_global,
                        unsigned int size_extrafield_global, const char* comment, int method, int level,
                        int raw, int windowBits, int memLevel, int strategy, const char* password,
                        unsigned long crcForCrypting, unsigned long versionMadeBy, unsigned long flagBase,
                        int zip64) {
    using Open = int (*)(void*, const char*, const void*, const void*, unsigned int, const void*,
                         unsigned int, const char*, int, int, int, int, int, int, const char*, unsigned long,
                         unsigned long, unsigned long, int);
    // The definition next in the lookup order after ours: minizip's.
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!real) return -104; // ZIP_INTERNALERROR: libxlsxwriter reports the failed workbook
    return real(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, drevan::exporting::deflateLevelFor(level), raw,
                windowBits, memLevel, strategy, password, crcForCrypting, versionMadeBy, flagBase, zip64);
}

} // extern "C"

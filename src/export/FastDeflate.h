#pragma once
// A faster deflate level for the .xlsx workbook. libxlsxwriter packs its parts through the
// system's minizip at zlib's default level and offers no setting for it; deflate was half
// the export's time, and level 1 cuts the whole export by about a third for a file about
// 30 % larger. FastDeflate.cpp therefore defines the one minizip entry point the library
// calls and forwards to the real one, lowering the level only while a FastDeflateScope is
// alive on the calling thread: every other zip written in the process keeps its level.
namespace drevan::exporting {

class FastDeflateScope {
  public:
    FastDeflateScope();
    ~FastDeflateScope();
    FastDeflateScope(const FastDeflateScope&) = delete;
    FastDeflateScope& operator=(const FastDeflateScope&) = delete;
};

// The level a zip entry is deflated at on this thread when `requested` was asked for:
// zlib's 1 (best speed) inside a scope for any compressing level, else `requested`.
int deflateLevelFor(int requested);

} // namespace drevan::exporting

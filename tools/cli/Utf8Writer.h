#pragma once
// Buffered UTF-8 output for listings of a million rows: texts are encoded straight into
// one buffer that goes to the file a megabyte at a time, with no string made per cell or
// per row.
#include <QStringView>

#include <cstdio>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace drevan::cli {

class Utf8Writer {
  public:
    explicit Utf8Writer(std::FILE* out) : m_out(out), m_buffer(kFlushAt) {}
    ~Utf8Writer() { flush(); }
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;

    void byte(char c) {
        room(1);
        m_buffer[m_used++] = c;
    }
    // A text as one cell of a TAB-separated row: TAB, CR and LF become blanks, so that a
    // row stays one line whatever a record held. Lone surrogates become U+FFFD.
    void cell(QStringView text) {
        room(size_t(text.size()) * 3); // no UTF-16 unit takes more than three bytes
        m_used = size_t(encodeCell(text, m_buffer.data() + m_used) - m_buffer.data());
    }
    // Bytes already encoded by encodeCell().
    void bytes(const char* data, size_t size) {
        room(size);
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
    }
    // Encodes a cell as cell() writes it to `out` (room for 3 bytes per UTF-16 unit);
    // returns the end of what it wrote.
    static char* encodeCell(QStringView text, char* out) {
        const char16_t* p = text.utf16();
        const char16_t* const end = p + text.size();
        while (p < end) {
            // Recording paths and most cells are ASCII: eight units at a time while they are.
            while (end - p >= 8 && plainAscii8(p, out)) {
                out += 8;
                p += 8;
            }
            if (p == end) break;
            const char16_t c = *p++;
            if (c < 0x80) {
                *out++ = c == u'\t' || c == u'\n' || c == u'\r' ? ' ' : char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            } else {
                const char16_t v = (c >= 0xD800 && c <= 0xDFFF) ? char16_t(0xFFFD) : c;
                *out++ = char(0xE0 | (v >> 12));
                *out++ = char(0x80 | ((v >> 6) & 0x3F));
                *out++ = char(0x80 | (v & 0x3F));
            }
        }
        return out;
    }
    void flush() {
        write();
        std::fflush(m_out);
    }

  private:
    static constexpr size_t kFlushAt = size_t(1) << 20;
    // Eight units that are ASCII and none of them a control character below the blank
    // (TAB, CR and LF among them) go out as they are: true when they were written.
    static bool plainAscii8(const char16_t* p, char* out) {
#ifdef __SSE2__
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // unit - 0x20 <= 0x5F (unsigned) for every unit, that is 0x20 <= unit < 0x80.
        const __m128i shifted = _mm_sub_epi16(units, _mm_set1_epi16(0x20));
        const __m128i over = _mm_subs_epu16(shifted, _mm_set1_epi16(0x5F));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
        return true;
#else
        for (int i = 0; i < 8; ++i)
            if (p[i] < 0x20 || p[i] >= 0x80) return false;
        for (int i = 0; i < 8; ++i)
            out[i] = char(p[i]);
        return true;
#endif
    }
    void write() {
        if (m_used > 0) std::fwrite(m_buffer.data(), 1, m_used, m_out);
        m_used = 0;
    }
    // Makes room for `bytes` more, writing out what the buffer holds when it is full.
    void room(size_t bytes) {
        if (m_used + bytes <= m_buffer.size()) return;
        write();
        if (bytes > m_buffer.size()) m_buffer.resize(bytes);
    }
    std::FILE* m_out;
    std::vector<char> m_buffer;
    size_t m_used = 0;
};

} // namespace drevan::cli

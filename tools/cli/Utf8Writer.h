#pragma once
// Buffered UTF-8 output for listings of a million rows: texts are encoded straight into
// one buffer that goes to the file a megabyte at a time, with no string made per cell or
// per row.
#include <QStringView>

#include <cstdio>
#include <cstring>
#include <vector>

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
        char* out = m_buffer.data() + m_used;
        const char16_t* p = text.utf16();
        const char16_t* const end = p + text.size();
        while (p < end) {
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
        m_used = size_t(out - m_buffer.data());
    }
    void flush() {
        write();
        std::fflush(m_out);
    }

  private:
    static constexpr size_t kFlushAt = size_t(1) << 20;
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

#pragma once
// Buffered UTF-8 output for listings of a million rows: texts are encoded straight into
// one buffer that goes to the file descriptor a megabyte at a time, with no string made
// per cell or per row.
#include <QStringView>

#include <cstdio>
#include <string>

namespace drevan::cli {

class Utf8Writer {
  public:
    explicit Utf8Writer(std::FILE* out) : m_out(out) { m_buffer.reserve(kFlushAt + 4096); }
    ~Utf8Writer() { flush(); }
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;

    // ASCII text as it stands.
    void ascii(const char* text) {
        m_buffer.append(text);
        maybeFlush();
    }
    void byte(char c) {
        m_buffer.push_back(c);
        maybeFlush();
    }
    // A text as one cell of a TAB-separated row: TAB, CR and LF become blanks, so that a
    // row stays one line whatever a record held. Lone surrogates become U+FFFD.
    void cell(QStringView text) {
        const char16_t* p = text.utf16();
        const char16_t* end = p + text.size();
        while (p < end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                m_buffer.push_back(c == u'\t' || c == u'\n' || c == u'\r' ? ' ' : char(c));
            } else if (c < 0x800) {
                m_buffer.push_back(char(0xC0 | (c >> 6)));
                m_buffer.push_back(char(0x80 | (c & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
                m_buffer.push_back(char(0xF0 | (u >> 18)));
                m_buffer.push_back(char(0x80 | ((u >> 12) & 0x3F)));
                m_buffer.push_back(char(0x80 | ((u >> 6) & 0x3F)));
                m_buffer.push_back(char(0x80 | (u & 0x3F)));
            } else {
                const char16_t v = (c >= 0xD800 && c <= 0xDFFF) ? char16_t(0xFFFD) : c;
                m_buffer.push_back(char(0xE0 | (v >> 12)));
                m_buffer.push_back(char(0x80 | ((v >> 6) & 0x3F)));
                m_buffer.push_back(char(0x80 | (v & 0x3F)));
            }
        }
        maybeFlush();
    }
    void flush() {
        if (!m_buffer.empty()) std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
        std::fflush(m_out);
    }

  private:
    static constexpr size_t kFlushAt = size_t(1) << 20;
    void maybeFlush() {
        if (m_buffer.size() >= kFlushAt) {
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
            m_buffer.clear();
        }
    }
    std::FILE* m_out;
    std::string m_buffer;
};

} // namespace drevan::cli

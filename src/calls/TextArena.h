#pragma once
// Many short texts made one after the other and freed in about the same order (a
// million record lines, a million recording paths) as slices of a few shared blocks:
// each text is a QString of its own, implicitly shared like any other, but it holds a
// reference to its block instead of a heap block of its own. A block goes when its last
// text goes. A text that is changed gets its own copy first, as any shared QString does;
// each slice ends in a zero unit, as every QString's text does.
#include <QString>
#include <QStringView>

#include <algorithm>
#include <string_view>
#include <utility>

namespace drevan::calls {

class TextArena {
  public:
    // `blockUnits`: the size of each block in UTF-16 units; a text longer than that gets
    // a block of its own size.
    explicit TextArena(qsizetype blockUnits) : m_blockUnits(std::max<qsizetype>(blockUnits, 1)) {}
    // A copy would write into the same block's free units as the original.
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&& other) noexcept { *this = std::move(other); }
    TextArena& operator=(TextArena&& other) noexcept {
        m_blockUnits = other.m_blockUnits;
        m_block = std::move(other.m_block);
        m_units = std::exchange(other.m_units, nullptr);
        m_used = std::exchange(other.m_used, 0);
        other.m_block = QString();
        return *this;
    }

    // `a` followed by `b`, as one text.
    QString add(QStringView a, QStringView b = {}) {
        char16_t* out = room(a.size() + b.size());
        out = std::copy(a.utf16(), a.utf16() + a.size(), out);
        std::copy(b.utf16(), b.utf16() + b.size(), out);
        return take(a.size() + b.size());
    }
    // `a` followed by the Latin-1 bytes `b`, as one text.
    QString add(QStringView a, std::string_view b) {
        char16_t* out = room(a.size() + qsizetype(b.size()));
        out = std::copy(a.utf16(), a.utf16() + a.size(), out);
        for (const char c : b)
            *out++ = char16_t(static_cast<unsigned char>(c));
        return take(a.size() + qsizetype(b.size()));
    }

    // The bytes `a` decoded through `map` (a character per byte), followed by `b`.
    QString add(std::string_view a, const char16_t* map, QStringView b) {
        char16_t* out = room(qsizetype(a.size()) + b.size());
        for (const char c : a)
            *out++ = map[static_cast<unsigned char>(c)];
        std::copy(b.utf16(), b.utf16() + b.size(), out);
        return take(qsizetype(a.size()) + b.size());
    }

  private:
    // Where the next text of `units` units goes; a new block when the current one has no
    // room for it and its zero unit.
    char16_t* room(qsizetype units) {
        if (m_used + units + 1 > m_block.size()) {
            m_block = QString(std::max(m_blockUnits, units + 1), Qt::Uninitialized);
            // Written through this pointer only: once texts share the block, a write
            // through the QString would copy it. Only units no text holds are written.
            m_units = reinterpret_cast<char16_t*>(m_block.data());
            m_used = 0;
        }
        return m_units + m_used;
    }
    QString take(qsizetype units) {
        m_units[m_used + units] = u'\0';
        QString::DataPointer slice = m_block.data_ptr(); // one more reference to the block
        slice.ptr = m_units + m_used;
        slice.size = units;
        m_used += units + 1;
        return QString(std::move(slice));
    }

    qsizetype m_blockUnits;
    QString m_block;
    char16_t* m_units = nullptr;
    qsizetype m_used = 0;
};

} // namespace drevan::calls

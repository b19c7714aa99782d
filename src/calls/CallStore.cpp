/*
 * Stores call rows compactly: each pooled column's text is interned in a StringPool, and a row
 * keeps only the pool ids, a file id and a flag word. A StringPool is an open-addressing hash
 * table with linear probing over texts kept in an arena; short ASCII texts are compared as packed
 * 64-bit numbers, and a one-entry cache serves runs of the same text. Appended rows are numbered
 * from 0, while prepended rows have their own vector and ids with kTopBit set. idsInOrder lists
 * the prepended rows newest first, then the appended ones.
 */
#include "calls/CallStore.h"

#include "platform/Errors.h"

namespace drevan::calls {

StringPool::StringPool() {
    clear();
}

void StringPool::clear() {
    m_values.clear();
    m_texts = TextArena(kTextBlockUnits);
    // Sixteen empty slots, a power of two so that masking the hash picks a slot; slot id 0 marks
    // an empty slot.
    m_slots.assign(16, Slot{});
    // Value 0 is the empty text, which intern returns without a look-up.
    m_values.emplace_back();
    m_last = 0;
    m_lastPacked = 0;
}

void StringPool::grow() {
    // Doubling keeps the size a power of two; slots move by their stored hash, so no text is
    // hashed again.
    std::vector<Slot> slots(m_slots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.id == 0) continue;
        size_t at = slot.hash & mask;
        while (slots[at].id != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots.swap(slots);
}

// Up to eight units from 1 to 0x7F as the bytes of a number, first unit lowest, the rest
// zero: two texts of this kind are the same exactly when their numbers are. 0 for any
// other text.
quint64 StringPool::pack(QStringView text) {
    // More than eight units cannot fit in eight bytes.
    if (text.size() > 8) return 0;
    const char16_t* units = text.utf16();
    quint64 packed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0 || u >= 0x80) return 0;
        // Each unit takes one byte, first unit lowest, so "12" packs to 0x3231; as no unit is 0, a
        // shorter text never shares a longer one's number.
        packed |= quint64(u) << (8 * i);
    }
    return packed;
}

namespace {

// A packed text's hash: its bits mixed so that the low ones, which pick the slot, depend on
// every unit.
quint32 packedHash(quint64 packed) {
    packed ^= packed >> 33;
    packed *= 0xff51afd7ed558ccdULL;
    packed ^= packed >> 33;
    packed *= 0xc4ceb9fe1a85ec53ULL;
    packed ^= packed >> 33;
    return static_cast<quint32>(packed);
}

} // namespace

StringPool::Key StringPool::keyOf(QStringView text) {
    Key key;
    key.packed = pack(text);
    // Packed texts hash their number, others their text with seed 0; the packed field tells the
    // two kinds apart in the table.
    key.hash = key.packed != 0 ? packedHash(key.packed) : static_cast<quint32>(qHash(text, size_t(0)));
    return key;
}

quint32 StringPool::intern(QStringView text, Key key) {
    if (text.isEmpty()) return 0;
    const quint64 packed = key.packed;
    const quint32 hash = key.hash;
    const size_t mask = m_slots.size() - 1;
    size_t at = 0;
    if (packed != 0) {
        // A repeat of the last packed text returns at once, without probing.
        if (packed == m_lastPacked) return m_last;
        // Probing stops at the first empty slot and leaves `at` there, which is where a new text
        // is stored.
        for (at = hash & mask; m_slots[at].id != 0; at = (at + 1) & mask)
            if (m_slots[at].packed == packed) {
                m_lastPacked = packed;
                return m_last = m_slots[at].id - 1;
            }
    } else {
        if (m_lastPacked == 0 && sameText(m_values[m_last], text)) return m_last;
        for (at = hash & mask; m_slots[at].id != 0; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            // A non-packed text matches by hash, then by sameText; packed slots are never compared
            // as text.
            if (slot.packed == 0 && slot.hash == hash && sameText(m_values[slot.id - 1], text)) {
                m_lastPacked = 0;
                return m_last = slot.id - 1;
            }
        }
    }
    // Only a new text is stored; the table is kept at most half full.
    const auto id = static_cast<quint32>(m_values.size());
    m_values.push_back(m_texts.add(text));
    // Slot ids are one above the value id, so 0 can mark an empty slot.
    m_slots[at] = {packed, hash, id + 1};
    // Growing right after the insert keeps the table at most half full, so probe runs stay short
    // and a free slot always exists.
    if (2 * m_values.size() > m_slots.size()) grow();
    m_lastPacked = packed;
    return m_last = id;
}

CallStore::CallStore() = default;

void CallStore::clear() {
    for (auto& p : m_pools)
        p.clear();
    m_body.clear();
    // shrink_to_fit releases the body's memory instead of keeping its capacity.
    m_body.shrink_to_fit();
    m_top.clear();
    // File id 0 is the empty view, returned for an empty path.
    m_fileViews = {FileView{}};
    m_fileBlocks = {};
    m_lastFileBlock = nullptr;
    m_fileCopies = TextArena(kFileCopyUnits);
}

CallStore::FileId CallStore::storeFile(QStringView path) {
    if (path.isEmpty()) return 0;
    // The path is copied into the store's arena, then adopted like any other text.
    return adoptFile(m_fileCopies.add(path));
}

CallStore::FileId CallStore::adoptFile(const QString& path) {
    if (path.isEmpty()) return 0;
    // Ids and lengths are 32-bit: far beyond what a recorder holds, but checked all the same.
    if (m_fileViews.size() >= kNoRecordingBit || static_cast<quint64>(path.size()) >= kNoRecordingBit)
        throw AppError(QStringLiteral("A híváslista túl nagy."));
    const void* block = const_cast<QString::DataPointer&>(path.data_ptr()).d_ptr();
    // A text without a block of its own (raw data) may not outlive the call: copied.
    if (!block) return storeFile(path);
    // Consecutive paths sharing one block keep a single reference to it in m_fileBlocks, which
    // holds that block while the views point into it.
    if (block != m_lastFileBlock) {
        m_fileBlocks.push_back(path);
        m_lastFileBlock = block;
    }
    // The view holds the text's address and length; its id is its position in m_fileViews.
    m_fileViews.push_back(
        {reinterpret_cast<const char16_t*>(path.constData()), static_cast<quint32>(path.size())});
    return static_cast<FileId>(m_fileViews.size() - 1);
}

CallStore::Row CallStore::makeRow(const CallRow& row) {
    Row r;
    for (int c = 1; c <= kPooledColumns; ++c)
        r.cells[poolIndex(c)] = intern(c, row[c]);
    r.file = storeFile(row[ColFile]);
    r.flags = row.noRecording ? kNoRecordingBit : 0;
    return r;
}

CallStore::RowId CallStore::appendRow(const Row& row) {
    // Body ids must stay below kTopBit, since that bit marks prepended rows.
    if (m_body.size() >= kTopBit) throw AppError(QStringLiteral("A híváslista túl nagy."));
    m_body.push_back(row);
    return static_cast<RowId>(m_body.size() - 1);
}

CallStore::RowId CallStore::append(const CallRow& row) {
    return appendRow(makeRow(row));
}

CallStore::RowId CallStore::prepend(const CallRow& row) {
    if (m_top.size() >= kTopBit) throw AppError(QStringLiteral("A híváslista túl nagy."));
    m_top.push_back(makeRow(row));
    // The third prepended row, for example, gets id 2 | kTopBit.
    return static_cast<RowId>(m_top.size() - 1) | kTopBit;
}

QString CallStore::text(RowId id, int column) const {
    if (column <= ColIndicator || column >= ColumnCount) return QString();
    // File paths are not pooled; the view is copied into a QString.
    if (column == ColFile) return file(id).toString();
    return pool(column).at(cellId(id, column));
}

void CallStore::setText(RowId id, int column, const QString& text) {
    if (column <= ColIndicator || column >= ColumnCount) return;
    Row& r = mutableRow(id);
    if (column == ColFile) {
        r.file = storeFile(text);
        return;
    }
    r.cells[poolIndex(column)] = intern(column, text);
}

std::vector<CallStore::RowId> CallStore::idsInOrder() const {
    std::vector<RowId> ids;
    ids.reserve(static_cast<size_t>(size()));
    // Prepended rows come newest first: after prepending A and then B, B comes before A, and both
    // come before body row 0.
    for (size_t i = m_top.size(); i-- > 0;)
        ids.push_back(static_cast<RowId>(i) | kTopBit);
    for (size_t i = 0; i < m_body.size(); ++i)
        ids.push_back(static_cast<RowId>(i));
    return ids;
}

} // namespace drevan::calls

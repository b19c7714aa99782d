#pragma once
// Compact storage of the call list. A million calls must fit comfortably, so a row is a
// handful of integers: the columns whose values repeat (dates, times, numbers, names,
// operators, directions, lines) are interned per column, and the recording paths, which
// are mostly unique, are kept where they already are: a row names its path in a table of
// views, and the store holds the blocks the texts lie in (a list build hands over paths
// that are slices of a few large blocks). Rows never move once stored; a row id stays
// valid until the store is cleared, whatever is inserted above it.
#include "calls/TextArena.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace drevan::calls {

// Columns of the call list. Column 0 is the row indicator and holds nothing.
enum Column : int {
    ColIndicator = 0,
    ColDate = 1,      // "Dátum"
    ColTime = 2,      // "Idő"
    ColNumber = 3,    // "Telefonszám"
    ColName = 4,      // "Név"
    ColAddress = 5,   // "Cím"
    ColOperator = 6,  // "Kezelö"
    ColDirection = 7, // "Irány"
    ColPort = 8,      // "Port"
    ColFile = 9,      // "Fájlnév", hidden
    ColumnCount = 10
};

// One call as plain texts, for the few places that add single rows (newcall) and tests.
struct CallRow {
    std::array<QString, ColumnCount> cells; // cells[0] is never used
    bool noRecording = false;

    QString& operator[](int column) { return cells[static_cast<size_t>(column)]; }
    const QString& operator[](int column) const { return cells[static_cast<size_t>(column)]; }
};

// Equality of two short texts (cells, recording keys). Qt's equality and memcmp are calls
// into a library; a list build compares millions of short texts, and a plain loop the
// compiler sees wins.
inline bool sameText(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < a.size(); ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Distinct texts of one column; id 0 is always the empty text.
class StringPool {
  public:
    StringPool();
    // What a look-up computes of a text before it touches the table: made apart, it can
    // be made on another core, and the table's slot fetched before the look-up.
    struct Key {
        quint64 packed = 0;
        quint32 hash = 0;
    };
    static Key keyOf(QStringView text);
    quint32 intern(QStringView text) { return intern(text, keyOf(text)); }
    // The same, with keyOf(text) given.
    quint32 intern(QStringView text, Key key);
    void prefetch(Key key) const { __builtin_prefetch(&m_slots[key.hash & (m_slots.size() - 1)]); }
    const QString& at(quint32 id) const { return m_values[id]; }
    quint32 size() const { return static_cast<quint32>(m_values.size()); }
    void clear();

  private:
    void grow();

    // A list build interns six cells of a million rows: an open-addressed table of ids
    // with their hashes beside them, and the id given last, which a record file's calls
    // share for their date, answer most look-ups without touching another text.
    // A slot holds the id's hash beside it: a look-up that meets another text's slot
    // moves on without fetching that text. A short ASCII text (a time of day, a port) is
    // also held in the slot itself, so that finding it costs one fetch from memory
    // instead of three (slot, string, its units): tens of thousands of distinct times
    // are far more than the caches hold.
    struct Slot {
        quint64 packed = 0; // the text's units as bytes, see pack(); 0: not packed
        quint32 hash = 0;
        quint32 id = 0; // id + 1; 0: empty
    };
    static quint64 pack(QStringView text);
    std::vector<QString> m_values;
    // The texts' units: slices of a few blocks rather than a heap block each, which a
    // list of calls from a million numbers would make by the million.
    TextArena m_texts{kTextBlockUnits};
    static constexpr qsizetype kTextBlockUnits = qsizetype(1) << 14;
    std::vector<Slot> m_slots;
    quint32 m_last = 0;
    quint64 m_lastPacked = 0; // the packed text of m_last; 0: not packed (or the empty text)
};

class CallStore {
  public:
    using RowId = quint32;
    static constexpr int kPooledColumns = 8; // columns 1..8

    // A recording path as stored: an index into the store's table of paths, 0 for none.
    using FileId = quint32;
    struct Row {
        std::array<quint32, kPooledColumns> cells{}; // pool ids of columns 1..8
        FileId file = 0;
        quint32 flags = 0; // kNoRecordingBit
    };
    static constexpr quint32 kNoRecordingBit = 0x80000000u;

    CallStore();

    qsizetype size() const { return static_cast<qsizetype>(m_body.size() + m_top.size()); }
    bool isEmpty() const { return size() == 0; }
    void clear();

    // Adds a row below the others (the list builder) or above them (a newcall row).
    RowId append(const CallRow& row);
    RowId prepend(const CallRow& row);
    // Fast path of the list builder: cells already interned, file already in the arena.
    RowId appendRow(const Row& row);

    quint32 intern(int column, QStringView text) { return m_pools[poolIndex(column)].intern(text); }
    quint32 intern(int column, QStringView text, StringPool::Key key) {
        return m_pools[poolIndex(column)].intern(text, key);
    }
    void prefetch(int column, StringPool::Key key) const { m_pools[poolIndex(column)].prefetch(key); }
    // Stores a path once, as a copy; the returned id may be shared by many rows.
    FileId storeFile(QStringView path);
    // The same without a copy: the store keeps a reference to the text's own block, and
    // one more path from the same block costs nothing but its entry in the table.
    FileId adoptFile(const QString& path);

    const Row& row(RowId id) const { return isTop(id) ? m_top[id & ~kTopBit] : m_body[id]; }
    QString text(RowId id, int column) const;
    quint32 cellId(RowId id, int column) const { return row(id).cells[static_cast<size_t>(column - 1)]; }
    const StringPool& pool(int column) const { return m_pools[poolIndex(column)]; }
    QStringView file(RowId id) const {
        const FileView& view = m_fileViews[row(id).file];
        return QStringView(view.units, view.length);
    }
    bool noRecording(RowId id) const { return row(id).flags & kNoRecordingBit; }

    // Changes one cell (the phone book brings names and addresses up to date).
    void setText(RowId id, int column, const QString& text);

    // Row ids in the list's own order: newcall rows, newest first, then the built rows.
    std::vector<RowId> idsInOrder() const;
    // The id of the row at a position of that order (0 <= index < size()).
    RowId idAtOrder(qsizetype index) const {
        const auto top = static_cast<qsizetype>(m_top.size());
        return index < top ? static_cast<RowId>(top - 1 - index) | kTopBit : static_cast<RowId>(index - top);
    }

    // Keeps the rows for which `keep` holds, in their order; the others are gone. Returns
    // the new id of every old one, kGone for a row that went (see RowMap).
    static constexpr RowId kGone = ~RowId(0);
    class RowMap {
      public:
        RowId operator()(RowId old) const { return isTop(old) ? m_top[old & ~kTopBit] : m_body[old]; }

      private:
        friend class CallStore;
        std::vector<RowId> m_body, m_top;
    };
    template <class Keep> RowMap retain(Keep keep) {
        RowMap map;
        map.m_body = compact(m_body, keep, false);
        map.m_top = compact(m_top, keep, true);
        return map;
    }

    void reserve(qsizetype rows) { m_body.reserve(static_cast<size_t>(rows)); }
    void reserveFiles(qsizetype paths) { m_fileViews.reserve(static_cast<size_t>(paths) + 1); }

  private:
    static constexpr quint32 kTopBit = 0x80000000u;
    static bool isTop(RowId id) { return id & kTopBit; }
    static size_t poolIndex(int column) { return static_cast<size_t>(column - 1); }
    Row makeRow(const CallRow& row);
    Row& mutableRow(RowId id) { return isTop(id) ? m_top[id & ~kTopBit] : m_body[id]; }
    template <class Keep> static std::vector<RowId> compact(std::vector<Row>& rows, Keep& keep, bool top) {
        std::vector<RowId> newId(rows.size(), kGone);
        size_t kept = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto old = static_cast<RowId>(i) | (top ? kTopBit : 0u);
            if (!keep(old)) continue;
            newId[i] = static_cast<RowId>(kept) | (top ? kTopBit : 0u);
            rows[kept++] = rows[i];
        }
        rows.resize(kept);
        return newId;
    }

    std::array<StringPool, kPooledColumns> m_pools;
    std::vector<Row> m_body; // built rows, in list order
    std::vector<Row> m_top;  // newcall rows, oldest first
    // The recording paths: views of texts in blocks that m_fileBlocks keeps alive (a
    // block is held by one of its texts); entry 0 is the empty path. Copied paths go to
    // blocks of m_fileCopies.
    struct FileView {
        const char16_t* units = u"";
        quint32 length = 0;
    };
    std::vector<FileView> m_fileViews{FileView{}};
    std::vector<QString> m_fileBlocks;
    const void* m_lastFileBlock = nullptr;
    TextArena m_fileCopies{kFileCopyUnits};
    static constexpr qsizetype kFileCopyUnits = qsizetype(1) << 14;
};

} // namespace drevan::calls

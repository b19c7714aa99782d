#pragma once
// The binary grid file (Tbook.bin): a plain sequence of records in the component-stream
// form of the recorder's original platform. Each record is "TPF0", a class name, an
// empty object name, typed properties, and two zero bytes.
//
// Writing produces exactly the records the phone book has always had: one grid record,
// then one cell record per cell, row by row. Reading is a generic reader of the stream:
// every value type is understood or skipped, properties are matched by name, and records
// of other kinds (cell properties, graphics) are passed over.
#include "book/Grid.h"

#include <QByteArray>
#include <QString>

namespace drevan::book {

struct StreamReadResult {
    bool complete = true; // false: a damaged record stopped the read
    qsizetype offset = 0; // where the read stopped
    QString error;        // why it stopped early
    int cellRecords = 0;
    bool columnsCut = false; // the file had more columns than the reader keeps
};

// Applies the records of `data` to `grid` in order. A grid record with FullGrid True
// clears the grid and sets its size; a cell record sets one cell. On a damaged record
// the grid keeps everything applied before it; bytes after the last whole record count
// as a damaged record too, since the file has no trailer. Never throws.
// At most `maxColumns` columns are kept (the cells of the others are ignored like any
// cell outside the grid): the whole grid is written back on save, and a stray column
// count must not turn a small file into billions of records.
StreamReadResult readGridStream(QByteArrayView data, Grid& grid, int maxColumns = 64);

// The whole grid, fixed row and column included. `gridId` fills the "ID" property,
// which readers ignore.
inline constexpr qint32 DefaultGridId = 0x00010000;
QByteArray writeGridStream(const Grid& grid, qint32 gridId = DefaultGridId);

// Value types of the stream (the numbers are the format's own).
enum class ValueType : quint8 {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
    Double = 21,
};

// Which of the text types a writer uses for `text` (never called for an empty text).
ValueType textValueType(const QString& text);
// Which of the integer types holds `value` in the fewest bytes.
ValueType intValueType(qint32 value);

} // namespace drevan::book

/*
 * Each helper returns a QByteArray fragment that a higher helper joins with +. le gives raw
 * little-endian numbers and str gives length-prefixed strings. The typed-value helpers put a type
 * byte in front of these, prop pairs a name with a typed value, and record wraps properties and
 * children into one signed record. gridRecord and cellRecord fill a record with the grid's and a
 * cell's usual properties. No state is kept, so fragments can be built in any order.
 */
#pragma once
// A small independent writer of the component-stream records, built straight from the
// format's description (type bytes, little-endian lengths), for fixtures that exercise
// what other writers of the format produce. It shares no code with the book's writer.
#include <QByteArray>
#include <QString>

namespace streambytes {

// Writes the low `bytes` bytes of v, least significant first; a negative v comes out in two's
// complement, so le(-5, 4) is FB FF FF FF.
inline QByteArray le(qint64 v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}
inline QByteArray str(const QByteArray& s) {
    return char(s.size()) + s;
}
inline QByteArray prop(const QByteArray& name, const QByteArray& typedValue) {
    return str(name) + typedValue;
}

inline QByteArray i8(int v) {
    return QByteArray(1, char(2)) + le(v, 1);
}
inline QByteArray i16(int v) {
    return QByteArray(1, char(3)) + le(v, 2);
}
inline QByteArray i32(qint64 v) {
    return QByteArray(1, char(4)) + le(v, 4);
}
inline QByteArray i64(qint64 v) {
    return QByteArray(1, char(19)) + le(v, 8);
}
inline QByteArray boolean(bool b) {
    return QByteArray(1, char(b ? 9 : 8));
}
inline QByteArray s6(const QByteArray& bytes) {
    return QByteArray(1, char(6)) + str(bytes);
}
inline QByteArray s12(const QByteArray& bytes) {
    // Unlike s6, the length takes four bytes, so texts past 255 bytes fit.
    return QByteArray(1, char(12)) + le(bytes.size(), 4) + bytes;
}
// The length counts UTF-8 bytes, not characters.
inline QByteArray u20(const QString& text) {
    const QByteArray u = text.toUtf8();
    return QByteArray(1, char(20)) + le(u.size(), 4) + u;
}
// The length counts UTF-16 code units, each written as two little-endian bytes.
inline QByteArray w18(const QString& text) {
    QByteArray out(1, char(18));
    out += le(text.size(), 4);
    for (QChar c : text)
        out += le(c.unicode(), 2);
    return out;
}

// Layout: TPF0, the class name, a zero byte, the properties, a zero byte ending them, the
// children, a closing zero byte; with no children a record ends in two zero bytes.
inline QByteArray record(const QByteArray& className, const QByteArray& props,
                         const QByteArray& children = {}) {
    return QByteArray("TPF0") + str(className) + QByteArray(1, '\0') + props + QByteArray(1, '\0') +
           children + QByteArray(1, '\0');
}

// RowCount switches to a four-byte integer from 128 rows on, so counts such as 65536 can be
// written; ColCount always takes one byte.
inline QByteArray gridRecord(int cols, int rows, const QByteArray& widths, const QByteArray& heights) {
    return record("TGridPropIO", prop("ColCount", i8(cols)) +
                                     prop("RowCount", rows < 128 ? i8(rows) : i32(rows)) +
                                     prop("ColWidths", s6(widths)) + prop("RowHeights", s6(heights)) +
                                     prop("FullGrid", boolean(true)) + prop("ID", i32(0x12345678)));
}

// An empty typedText leaves the Cell property out, as the writer does for an empty cell; Row
// widens as RowCount does in gridRecord.
inline QByteArray cellRecord(int col, int row, const QByteArray& typedText = {}, bool hasProp = false) {
    QByteArray p = prop("Col", i8(col)) + prop("Row", row < 128 ? i8(row) : i32(row));
    if (!typedText.isEmpty()) p += prop("Cell", typedText);
    p += prop("HasProp", boolean(hasProp));
    return record("TGridCellIO", p);
}

} // namespace streambytes

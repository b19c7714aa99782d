/*
 * Reads and writes a grid as a sequence of binary records. Each record is a four-byte signature
 * followed by one object: a class name, an object name, name/value properties ended by a zero
 * byte, then child objects ended by another zero byte. StreamReader walks one record with a bounds
 * check on every read and keeps only the top object's properties. readGridStream applies grid
 * records (sizes, widths, heights) and cell records (one text at a column and row) and stops at
 * the first damaged record. writeGridStream writes one grid record and then one cell record for
 * each cell, row by row.
 */
#include "book/GridStream.h"

#include "platform/Codec.h"

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <optional>

namespace drevan::book {
namespace {

// Lists, sets and collections nest; a damaged file must not drive the reader's stack.
constexpr int MaxNesting = 64;
// A row or column index of the file is 16 bits wide.
constexpr qint64 MaxGridSize = 65536;

// Only integers, booleans and texts are kept. Every other type is skipped in the stream and leaves
// kind Other, which the grid and cell records reject wherever they expect an integer or a text.
struct Value {
    enum class Kind { Int, Bool, Text, Other } kind = Kind::Other;
    qint64 integer = 0;
    bool boolean = false;
    QString text;
};

struct Property {
    QByteArray name;
    Value value;
};

// Every read goes through need(), which fails instead of reading past the end of the view; the
// reason for the first failure is kept.
class StreamReader {
  public:
    explicit StreamReader(QByteArrayView data) : m_data(data) {}

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    const QString& error() const { return m_error; }

    // One record: "TPF0" and the top object. Properties of the top object are kept;
    // nested objects are read and dropped.
    bool readRecord(QByteArray& className, QList<Property>& props) {
        if (!need(4)) return false;
        // Anything other than the signature at the start of a record makes the record damaged.
        if (m_data.sliced(m_pos, 4) != QByteArrayView("TPF0"))
            return fail(QStringLiteral("no record signature"));
        m_pos += 4;
        return readObject(className, &props, 0);
    }

  private:
    bool fail(const QString& why) {
        // Only the first reason is kept, so the error names the innermost failure and not the
        // callers that pass it on.
        if (m_error.isEmpty()) m_error = why;
        return false;
    }
    bool need(qsizetype n) {
        // A negative n counts as cut short, so a bad length can never move the position backwards.
        if (n < 0 || remaining() < n) return fail(QStringLiteral("record cut short"));
        return true;
    }
    bool byte(quint8& b) {
        if (!need(1)) return false;
        b = quint8(m_data[m_pos++]);
        return true;
    }
    bool peek(quint8& b) {
        if (!need(1)) return false;
        b = quint8(m_data[m_pos]);
        return true;
    }
    template <typename T> bool little(T& v) {
        if (!need(qsizetype(sizeof(T)))) return false;
        // Values are little-endian, and sizeof(T) chooses 1, 2, 4 or 8 bytes.
        v = qFromLittleEndian<T>(m_data.data() + m_pos);
        m_pos += qsizetype(sizeof(T));
        return true;
    }
    bool skip(qsizetype n) {
        if (!need(n)) return false;
        m_pos += n;
        return true;
    }
    bool shortString(QByteArrayView& out) {
        quint8 n = 0;
        // A one-byte length followed by that many bytes, so at most 255; the view points into the
        // data without copying it.
        if (!byte(n) || !need(n)) return false;
        out = m_data.sliced(m_pos, n);
        m_pos += n;
        return true;
    }
    bool longLength(qsizetype& n, int unit) {
        qint32 len = 0;
        if (!little(len)) return false;
        if (len < 0) return fail(QStringLiteral("negative length"));
        // len counts units: a wide string uses unit 2, so a length of 3 needs 6 bytes.
        n = qsizetype(len) * unit;
        return need(n); // checked before anything is allocated
    }

    static QString eightBit(QByteArrayView bytes) {
        // Text made only of 7-bit bytes is read as Latin-1; a single byte of 0x80 or above sends
        // the whole text through codec::fromAnsi.
        for (char c : bytes)
            if (uchar(c) >= 0x80) return codec::fromAnsi(bytes);
        return QString::fromLatin1(bytes);
    }

    // Name/value pairs up to a zero byte; kept in `props` when it is given.
    bool readProperties(QList<Property>* props, int depth) {
        for (;;) {
            quint8 b = 0;
            // The byte is peeked, not read, because any non-zero byte is the length byte of the
            // next property name.
            if (!peek(b)) return false;
            if (b == 0) {
                ++m_pos;
                return true;
            }
            QByteArrayView propName;
            if (!shortString(propName)) return false;
            Value v;
            if (!readValue(v, depth)) return false;
            // Values are read even when props is null, so the position is right for the next
            // property.
            if (props) props->append({propName.toByteArray(), std::move(v)});
        }
    }

    bool readObject(QByteArray& className, QList<Property>* props, int depth) {
        if (depth > MaxNesting) return fail(QStringLiteral("objects nested too deeply"));
        quint8 b = 0;
        if (!peek(b)) return false;
        // Any first byte with the high four bits set is taken as a flags byte and consumed; any
        // other byte is the class name's length.
        if ((b & 0xF0) == 0xF0) { // filer flags; a child position follows when bit 1 is set
            ++m_pos;
            if (b & 0x02) {
                Value v;
                if (!readValue(v, depth + 1)) return false;
                // The child position must be an integer; its value is then dropped.
                if (v.kind != Value::Kind::Int) return fail(QStringLiteral("bad child position"));
            }
        }
        QByteArrayView cls, name;
        if (!shortString(cls) || !shortString(name)) return false;
        className = cls.toByteArray();
        // Each child level adds one to depth, so a chain of objects nested more than 64 deep fails
        // instead of recursing further.
        if (!readProperties(props, depth + 1)) return false;
        for (;;) {
            if (!peek(b)) return false;
            if (b == 0) {
                ++m_pos;
                return true;
            }
            QByteArray childClass;
            // Children are read only to be passed over: their properties and class name are
            // dropped.
            if (!readObject(childClass, nullptr, depth + 1)) return false;
        }
    }

    template <typename T> bool intValue(Value& v) {
        T x = 0;
        if (!little(x)) return false;
        // Every integer width is widened to qint64 with its sign, so an Int8 holding −1 reads as
        // −1.
        v = {Value::Kind::Int, x, false, {}};
        return true;
    }

    bool readValue(Value& v, int depth) {
        if (depth > MaxNesting) return fail(QStringLiteral("values nested too deeply"));
        quint8 t = 0;
        if (!byte(t)) return false;
        qsizetype n = 0;
        // t is cast to ValueType; a byte that matches no case falls out of the switch to the
        // unknown-type failure.
        switch (ValueType(t)) {
        // v is left untouched, so the property keeps kind Other.
        case ValueType::Null:
        case ValueType::Nil:
            return true;
        case ValueType::Int8:
            return intValue<qint8>(v);
        case ValueType::Int16:
            return intValue<qint16>(v);
        case ValueType::Int32:
            return intValue<qint32>(v);
        case ValueType::Int64:
            return intValue<qint64>(v);
        case ValueType::False:
            v = {Value::Kind::Bool, 0, false, {}};
            return true;
        case ValueType::True:
            v = {Value::Kind::Bool, 0, true, {}};
            return true;
        case ValueType::String:
        case ValueType::Ident: {
            QByteArrayView s;
            if (!shortString(s)) return false;
            v = {Value::Kind::Text, 0, false, eightBit(s)};
            return true;
        }
        case ValueType::LString:
            if (!longLength(n, 1)) return false;
            // longLength has already checked that n bytes remain, so the slice stays inside the
            // data.
            v = {Value::Kind::Text, 0, false, eightBit(m_data.sliced(m_pos, n))};
            m_pos += n;
            return true;
        case ValueType::Utf8String:
            if (!longLength(n, 1)) return false;
            v = {Value::Kind::Text, 0, false, QString::fromUtf8(m_data.sliced(m_pos, n))};
            m_pos += n;
            return true;
        case ValueType::WString: {
            if (!longLength(n, 2)) return false;
            // n counts bytes here; the text has n / 2 UTF-16 units, each read little-endian.
            QString s(n / 2, Qt::Uninitialized);
            const char* p = m_data.data() + m_pos;
            for (qsizetype i = 0; i < n / 2; ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
            v = {Value::Kind::Text, 0, false, std::move(s)};
            m_pos += n;
            return true;
        }
        // Floating-point, currency and date values are passed over by their fixed sizes of 10, 4
        // or 8 bytes, since the grid keeps none of them.
        case ValueType::Extended:
            return skip(10);
        case ValueType::Single:
            return skip(4);
        case ValueType::Currency:
        case ValueType::Date:
        case ValueType::Double:
            return skip(8);
        case ValueType::Binary:
            // Binary data is passed over after its 32-bit length has been checked against what
            // remains.
            if (!longLength(n, 1)) return false;
            m_pos += n;
            return true;
        case ValueType::List:
            // List items are read and dropped until a zero byte; each level of nesting adds one to
            // depth.
            for (;;) {
                quint8 b = 0;
                if (!peek(b)) return false;
                if (b == 0) {
                    ++m_pos;
                    return true;
                }
                Value item;
                if (!readValue(item, depth + 1)) return false;
            }
        case ValueType::Set:
            // A set is a run of short strings ended by an empty one, that is, by a zero length
            // byte.
            for (;;) {
                QByteArrayView ident;
                if (!shortString(ident)) return false;
                if (ident.isEmpty()) return true;
            }
        case ValueType::Collection:
            for (;;) {
                quint8 b = 0;
                if (!peek(b)) return false;
                if (b == 0) {
                    ++m_pos;
                    return true;
                }
                // An item may start with an integer order value, recognised by its type byte; it
                // is read and dropped.
                if (b == quint8(ValueType::Int8) || b == quint8(ValueType::Int16) ||
                    b == quint8(ValueType::Int32)) {
                    Value order;
                    if (!readValue(order, depth + 1)) return false;
                }
                // Each item then needs the List type byte, after which its properties run up to a
                // zero byte.
                if (!byte(b)) return false;
                if (b != quint8(ValueType::List)) return fail(QStringLiteral("bad collection item"));
                if (!readProperties(nullptr, depth + 2)) return false;
            }
        }
        // Reached only for type bytes outside the cases above.
        return fail(QStringLiteral("unknown value type %1").arg(t));
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QString m_error;
};

// Returns the first match, so when a name repeats its first value is used; nullptr when the name
// is absent.
const Property* findProp(const QList<Property>& props, const char* name) {
    // Names are matched the way the platform matches property names: without regard to case.
    for (const Property& p : props)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Fills `out` from an integer property; false when present with another type.
bool intProp(const QList<Property>& props, const char* name, std::optional<qint64>& out) {
    const Property* p = findProp(props, name);
    // An absent property leaves out empty and counts as success.
    if (!p) return true;
    if (p->value.kind != Value::Kind::Int) return false;
    out = p->value.integer;
    return true;
}

// Entries match sizes by position: "64,,80" sets size 0 to 64, leaves size 1 unchanged and sets
// size 2 to 80. Entries past the grid's count, non-numbers and negative numbers are ignored.
void applySizes(Grid& grid, const QString& text, bool columns) {
    const int limit = columns ? grid.colCount() : grid.rowCount();
    int i = 0;
    for (QStringView piece : QStringView(text).tokenize(u',')) {
        if (i >= limit) break;
        bool ok = false;
        const int v = piece.trimmed().toInt(&ok);
        if (ok && v >= 0) {
            if (columns)
                grid.setColWidth(i, v);
            else
                grid.setRowHeight(i, v);
        }
        ++i;
    }
}

// Applies one grid record. False when a value is unusable.
bool applyGridRecord(const QList<Property>& props, Grid& grid, int maxColumns, bool& columnsCut,
                     QString& error) {
    std::optional<qint64> cols, rows;
    if (!intProp(props, "ColCount", cols) || !intProp(props, "RowCount", rows)) {
        error = QStringLiteral("grid size is not an integer");
        return false;
    }
    // Each size, when present, must be from 1 to 65536; either one out of range makes the whole
    // record damaged.
    if ((cols && (*cols < 1 || *cols > MaxGridSize)) || (rows && (*rows < 1 || *rows > MaxGridSize))) {
        error = QStringLiteral("grid size out of range");
        return false;
    }
    const Property* full = findProp(props, "FullGrid");
    // Without a true FullGrid the record changes nothing, although its size checks above still
    // apply.
    if (!full || full->value.kind != Value::Kind::Bool || !full->value.boolean) return true;
    // Cells are emptied before resizing, so a grid record starts the content over and the cell
    // records that follow fill it in.
    grid.clearCells();
    // Columns beyond maxColumns are cut and reported through columnsCut; rows have no limit here
    // beyond the 65536 checked above.
    if (cols && *cols > maxColumns) {
        columnsCut = true;
        cols = maxColumns;
    }
    grid.setColCount(int(cols.value_or(grid.colCount())));
    grid.setRowCount(int(rows.value_or(grid.rowCount())));
    // Sizes go back to their defaults first, so entries missing from ColWidths or RowHeights do
    // not keep the values of the earlier grid.
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setColWidth(c, Grid::DefaultColWidth);
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRowHeight(r, Grid::DefaultRowHeight);
    if (const Property* w = findProp(props, "ColWidths"); w && w->value.kind == Value::Kind::Text)
        applySizes(grid, w->value.text, true);
    if (const Property* h = findProp(props, "RowHeights"); h && h->value.kind == Value::Kind::Text)
        applySizes(grid, h->value.text, false);
    return true;
}

bool applyCellRecord(const QList<Property>& props, Grid& grid, QString& error) {
    // The platform leaves out properties that hold their default, so a missing index is 0.
    std::optional<qint64> col, row;
    if (!intProp(props, "Col", col) || !intProp(props, "Row", row)) {
        error = QStringLiteral("cell index is not an integer");
        return false;
    }
    QString text;
    if (const Property* c = findProp(props, "Cell")) {
        if (c->value.kind != Value::Kind::Text) {
            error = QStringLiteral("cell text is not a text");
            return false;
        }
        text = c->value.text;
    }
    // Indexes outside the current grid are accepted but the text is dropped; a record without Cell
    // writes an empty text at its place.
    const qint64 x = col.value_or(0), y = row.value_or(0);
    if (x >= 0 && x < grid.colCount() && y >= 0 && y < grid.rowCount()) grid.setCell(int(x), int(y), text);
    return true;
}

// ---- writing ----

void putName(QByteArray& out, const char* name) {
    // The name's length goes into one byte, so a name can be at most 255 bytes; the names passed
    // in this file are short literals.
    const auto n = qstrlen(name);
    out.append(char(n));
    out.append(name, qsizetype(n));
}

void putInt(QByteArray& out, const char* name, qint32 v) {
    putName(out, name);
    // Uses the smallest integer type that holds v: 100 is Int8 with 1 byte, 300 is Int16 with 2
    // and 70000 is Int32 with 4.
    const ValueType t = intValueType(v);
    out.append(char(t));
    char buf[4];
    switch (t) {
    case ValueType::Int8:
        out.append(char(qint8(v)));
        break;
    case ValueType::Int16:
        qToLittleEndian<qint16>(qint16(v), buf);
        out.append(buf, 2);
        break;
    default:
        qToLittleEndian<qint32>(v, buf);
        out.append(buf, 4);
        break;
    }
}

void putLength(QByteArray& out, qsizetype n) {
    char buf[4];
    // Written as a 32-bit little-endian count, the layout longLength reads.
    qToLittleEndian<qint32>(qint32(n), buf);
    out.append(buf, 4);
}

void putText(QByteArray& out, const char* name, const QString& text) {
    if (text.isEmpty()) return; // an empty text property is left out
    putName(out, name);
    const QByteArray utf8 = text.toUtf8();
    // This is the same choice as in textValueType. When UTF-8 takes at least two bytes per UTF-16
    // unit, the text is stored as UTF-16 units. "日本" is 6 UTF-8 bytes for 2 units, so it becomes a
    // WString. "café" is 5 bytes for 4 units, so it becomes Utf8String.
    if (utf8.size() >= 2 * text.size()) {
        out.append(char(ValueType::WString));
        // The WString length counts UTF-16 units, and the reader multiplies it by 2.
        putLength(out, text.size());
        for (QChar c : text) {
            char buf[2];
            qToLittleEndian<quint16>(c.unicode(), buf);
            out.append(buf, 2);
        }
    } else if (std::any_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) >= 0x80; })) {
        out.append(char(ValueType::Utf8String));
        putLength(out, utf8.size());
        out.append(utf8);
    } else if (utf8.size() <= 255) {
        // Plain ASCII of up to 255 bytes uses String with its one-byte length; longer ASCII uses
        // LString.
        out.append(char(ValueType::String));
        out.append(char(utf8.size()));
        out.append(utf8);
    } else {
        out.append(char(ValueType::LString));
        putLength(out, utf8.size());
        out.append(utf8);
    }
}

void putBool(QByteArray& out, const char* name, bool v) {
    putName(out, name);
    out.append(char(v ? ValueType::True : ValueType::False));
}

void putRecordStart(QByteArray& out, const char* className) {
    out.append("TPF0", 4);
    putName(out, className);
    // The object name is an empty short string; the properties follow it.
    out.append('\0'); // empty object name
}

void putRecordEnd(QByteArray& out) {
    // Two zero bytes: the first ends the property list and the second ends the empty list of
    // children.
    out.append("\0\0", 2);
}

// Writes the sizes as a comma-separated decimal list, the form applySizes reads back.
QString joinSizes(int count, const std::function<int(int)>& size) {
    QString s;
    s.reserve(count * 4);
    for (int i = 0; i < count; ++i) {
        if (i) s += QLatin1Char(',');
        s += QString::number(size(i));
    }
    return s;
}

} // namespace

ValueType intValueType(qint32 v) {
    if (v >= -128 && v <= 127) return ValueType::Int8;
    if (v >= -32768 && v <= 32767) return ValueType::Int16;
    return ValueType::Int32;
}

// Repeats putText's choice of value type for a text.
ValueType textValueType(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() >= 2 * text.size()) return ValueType::WString;
    if (std::any_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) >= 0x80; }))
        return ValueType::Utf8String;
    return utf8.size() <= 255 ? ValueType::String : ValueType::LString;
}

StreamReadResult readGridStream(QByteArrayView data, Grid& grid, int maxColumns) {
    StreamReadResult result;
    StreamReader reader(data);
    // The file is records end to end, with no trailer: any byte after the last whole
    // record, even a single one, is the start of a damaged record.
    while (reader.remaining() > 0) {
        // The record's start is kept so that a failure can report where that record began.
        const qsizetype start = reader.pos();
        QByteArray cls;
        QList<Property> props;
        QString error;
        bool ok = reader.readRecord(cls, props);
        if (!ok) {
            error = reader.error();
        } else if (cls.compare("TGridPropIO", Qt::CaseInsensitive) == 0) {
            // Class names are compared without regard to case, like property names; a maxColumns
            // below 1 is raised to 1.
            ok = applyGridRecord(props, grid, std::max(maxColumns, 1), result.columnsCut, error);
        } else if (cls.compare("TGridCellIO", Qt::CaseInsensitive) == 0) {
            ok = applyCellRecord(props, grid, error);
            // Every cell record that applies is counted, including one whose indexes fall outside
            // the grid and whose text is dropped.
            if (ok) ++result.cellRecords;
        }
        // Records of other kinds (cell properties, graphics) carry nothing the book keeps.
        if (!ok) {
            result.complete = false;
            result.offset = start;
            result.error = QStringLiteral("damaged record at byte %1: %2").arg(start).arg(error);
            return result;
        }
    }
    // When every record succeeds, the offset is where reading ended, which is the size of the
    // data.
    result.offset = reader.pos();
    return result;
}

QByteArray writeGridStream(const Grid& grid, qint32 gridId) {
    const int cols = grid.colCount(), rows = grid.rowCount();
    QByteArray out;
    // The reservation estimates 40 bytes per cell and is capped at 64 MiB, so a very large grid
    // does not reserve everything at once.
    out.reserve(
        std::min<qsizetype>(4096 + qsizetype(rows) * 4 + qsizetype(rows) * cols * 40, qsizetype(64) << 20));
    putRecordStart(out, "TGridPropIO");
    // The grid record comes first because, when read back, it clears the cells and sets the size
    // that the cell records are checked against.
    putInt(out, "ColCount", cols);
    putInt(out, "RowCount", rows);
    putText(out, "ColWidths", joinSizes(cols, [&](int c) { return grid.colWidth(c); }));
    putText(out, "RowHeights", joinSizes(rows, [&](int r) { return grid.rowHeight(r); }));
    putBool(out, "FullGrid", true);
    putInt(out, "ID", gridId);
    putRecordEnd(out);
    // Every cell gets a record, empty or not; putText leaves out empty texts, and those read back
    // as empty.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            putRecordStart(out, "TGridCellIO");
            putInt(out, "Col", c);
            putInt(out, "Row", r);
            // cellPtr gives null past a row's stored texts, so such a cell gets no Cell property.
            if (const QString* text = grid.cellPtr(c, r)) putText(out, "Cell", *text);
            putBool(out, "HasProp", false);
            putRecordEnd(out);
        }
    }
    return out;
}

} // namespace drevan::book

#include "export/XlsWriter.h"

#include <QHash>
#include <QIODevice>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <vector>

namespace drevan::exporting {
namespace {

// Record types of the BIFF8 records written here.
enum : quint16 {
    rtEOF = 0x000A,
    rtPrecision = 0x000E,
    rtProtect = 0x0012,
    rtPassword = 0x0013,
    rtWindowProtect = 0x0019,
    rtDateMode = 0x0022,
    rtFont = 0x0031,
    rtWindow1 = 0x003D,
    rtContinue = 0x003C,
    rtBackup = 0x0040,
    rtCodePage = 0x0042,
    rtDefColWidth = 0x0055,
    rtWriteAccess = 0x005C,
    rtWsBool = 0x0081,
    rtBoundSheet = 0x0085,
    rtHideObj = 0x008D,
    rtFnGroupCount = 0x009C,
    rtMms = 0x00C1,
    rtBookBool = 0x00DA,
    rtXf = 0x00E0,
    rtInterfaceHdr = 0x00E1,
    rtInterfaceEnd = 0x00E2,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtExtSst = 0x00FF,
    rtColInfo = 0x007D,
    rtTabId = 0x013D,
    rtDsf = 0x0161,
    rtProt4Rev = 0x01AF,
    rtRefreshAll = 0x01B7,
    rtProt4RevPass = 0x01BC,
    rtDimensions = 0x0200,
    rtRow = 0x0208,
    rtDefaultRowHeight = 0x0225,
    rtWindow2 = 0x023E,
    rtStyle = 0x0293,
    rtBof = 0x0809,
};

// The longest record body; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// Font index 4 does not exist in BIFF: the fifth FONT record is font 5.
constexpr quint16 kRedFont = 5;
constexpr quint16 kPaletteRed = 0x000A;
constexpr quint16 kAutoColour = 0x7FFF;
// Cell formats: 16 + 3 * red + alignment (left, centre, right).
constexpr quint16 kFirstCellXf = 16;

class Bytes {
  public:
    explicit Bytes(QByteArray& data) : m_data(data) {}
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v) {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        m_data.append(b, 2);
    }
    void u32(quint32 v) {
        const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        m_data.append(b, 4);
    }
    qsizetype size() const { return m_data.size(); }
    void patch32(qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            m_data[at + i] = char((v >> (8 * i)) & 0xFF);
    }
    void patch16(qsizetype at, quint16 v) {
        m_data[at] = char(v & 0xFF);
        m_data[at + 1] = char(v >> 8);
    }

    // A record whose body is written by `body`; the length is filled in afterwards.
    template <typename F> void record(quint16 type, F body) {
        u16(type);
        const qsizetype lengthAt = size();
        u16(0);
        body();
        patch16(lengthAt, quint16(size() - lengthAt - 2));
    }

    // Text with a 1-byte (short) or 2-byte length and the "high byte" flag: Latin-1
    // texts are stored a byte a character, anything else as UTF-16LE.
    void unicodeText(const QString& text, bool shortLength) {
        const bool wide = needsWide(text);
        if (shortLength)
            u8(quint8(text.size()));
        else
            u16(quint16(text.size()));
        u8(wide ? 1 : 0);
        chars(text, 0, text.size(), wide);
    }
    void chars(const QString& text, qsizetype from, qsizetype count, bool wide) {
        const auto* p = reinterpret_cast<const char16_t*>(text.utf16()) + from;
        if (wide) {
            for (qsizetype i = 0; i < count; ++i)
                u16(p[i]);
        } else {
            const qsizetype at = m_data.size();
            m_data.resize(at + count);
            char* out = m_data.data() + at;
            for (qsizetype i = 0; i < count; ++i)
                out[i] = char(p[i]);
        }
    }
    static bool needsWide(const QString& text) {
        for (QChar c : text)
            if (c.unicode() > 0xFF) return true;
        return false;
    }

  private:
    QByteArray& m_data;
};

void bof(Bytes& b, quint16 kind) {
    b.record(rtBof, [&] {
        b.u16(0x0600); // BIFF8
        b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
        b.u16(0x0DBB); // build
        b.u16(0x07CC); // year
        b.u32(0x00000000);
        b.u32(0x00000006); // lowest BIFF version that can read it
    });
}

void simple16(Bytes& b, quint16 type, quint16 value) {
    b.record(type, [&] { b.u16(value); });
}

void font(Bytes& b, quint16 colour) {
    b.record(rtFont, [&] {
        b.u16(200);    // 10 pt, in twips
        b.u16(0);      // not italic, not struck out
        b.u16(colour); // palette index
        b.u16(400);    // normal weight
        b.u16(0);      // no super/subscript
        b.u8(0);       // no underline
        b.u8(2);       // swiss family
        b.u8(0);       // character set (texts are Unicode)
        b.u8(0);
        b.unicodeText(QStringLiteral("Arial"), true);
    });
}

void xf(Bytes& b, quint16 fontIndex, bool style, HAlign align) {
    b.record(rtXf, [&] {
        b.u16(fontIndex);
        b.u16(0); // "General" number format
        // Locked; a style XF has no parent (0xFFF), a cell XF has the Normal style (0).
        b.u16(style ? quint16(0xFFF5) : quint16(0x0001));
        const quint8 alc = style ? 0 : align == HAlign::Center ? 2 : align == HAlign::Right ? 3 : 1;
        b.u8(quint8(alc | (2 << 4))); // vertical: bottom
        b.u8(0);                      // no rotation
        // Which attributes this XF sets itself: for a cell XF all of them, for a style
        // XF none is left out of the style.
        b.u16(style ? 0x0000 : 0xFC00);
        b.u32(0);      // no borders
        b.u32(0);      // no border colours, no fill
        b.u16(0x20C0); // pattern colours: system window text / background
    });
}

struct SstBucket {
    quint32 streamPos;
    quint16 recordOffset;
};

// The shared-string table: SST and its CONTINUE records. A text never has its length and
// flags split from its first character; when its characters run over the record's end
// they go on in a CONTINUE record that starts with the flags byte again.
std::vector<SstBucket> writeSst(Bytes& b, const std::vector<QString>& strings, quint32 totalRefs,
                                quint16 perBucket) {
    std::vector<SstBucket> buckets;
    qsizetype recordStart = b.size();
    qsizetype lengthAt = 0;
    auto open = [&](quint16 type) {
        recordStart = b.size();
        b.u16(type);
        lengthAt = b.size();
        b.u16(0);
    };
    auto close = [&] { b.patch16(lengthAt, quint16(b.size() - lengthAt - 2)); };
    auto room = [&] { return kMaxRecordData - (b.size() - lengthAt - 2); };

    open(rtSst);
    b.u32(totalRefs);
    b.u32(quint32(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        const bool wide = Bytes::needsWide(s);
        const int charSize = wide ? 2 : 1;
        if (room() < 3 + (s.isEmpty() ? 0 : charSize)) {
            close();
            open(rtContinue);
        }
        if (i % perBucket == 0) buckets.push_back({quint32(b.size()), quint16(b.size() - recordStart)});
        b.u16(quint16(s.size()));
        b.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype fit = room() / charSize;
            if (fit == 0) {
                close();
                open(rtContinue);
                b.u8(wide ? 1 : 0);
                fit = room() / charSize;
            }
            const qsizetype n = std::min(fit, s.size() - done);
            b.chars(s, done, n, wide);
            done += n;
        }
    }
    close();
    return buckets;
}

// Excel measures a column in 1/256 of a digit's width; a digit of Arial 10 is 7 pixels
// wide at 96 dpi, plus 5 pixels of padding per column.
quint16 columnUnits(int px) {
    const double chars = std::max(0, px - 5) / 7.0;
    return quint16(std::clamp(int(chars * 256 + 0.5), 0, 0xFFFF));
}

quint16 twips(int px) {
    return quint16(std::clamp(px * 15, 1, 0x7FFF)); // 1 px = 15 twips at 96 dpi
}

} // namespace

QString cappedCellText(const QString& text) {
    if (text.size() <= kMaxCellChars) return text;
    qsizetype n = kMaxCellChars;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

Result<QByteArray> xlsWorkbookStream(const ExportTable& table, const XlsOptions& options) {
    const qsizetype rows = table.rowCount();
    if (rows > kXlsMaxDataRows)
        return Failure{QStringLiteral("The list has %1 rows; an .xls sheet holds at most %2.")
                           .arg(rows)
                           .arg(kXlsMaxDataRows)};
    const int first = std::clamp(options.firstColumn, 0, table.columnCount());
    const int cols = table.columnCount() - first;
    std::vector<ExportColumn> columns;
    for (int c = 0; c < cols; ++c)
        columns.push_back(table.column(first + c));

    // Every cell is a shared string: collect them in order of first use.
    std::vector<QString> strings;
    QHash<QString, quint32> index;
    std::vector<quint32> cellString(size_t((rows + 1) * cols));
    quint32 refs = 0;
    auto intern = [&](const QString& text) {
        const QString capped = cappedCellText(text);
        auto it = index.constFind(capped);
        if (it != index.constEnd()) return *it;
        const auto id = quint32(strings.size());
        strings.push_back(capped);
        index.insert(capped, id);
        return id;
    };
    for (qsizetype r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) {
            cellString[size_t(r * cols + c)] =
                intern(r == 0 ? columns[size_t(c)].header : table.cell(r - 1, first + c));
            ++refs;
        }
    index.clear();

    QByteArray data;
    data.reserve(qsizetype(strings.size()) * 24 + (rows + 1) * cols * 14 + 4096);
    Bytes b(data);

    // ---- workbook globals
    bof(b, 0x0005);
    simple16(b, rtInterfaceHdr, 0x04B0);
    simple16(b, rtMms, 0);
    b.record(rtInterfaceEnd, [] {});
    b.record(rtWriteAccess, [&] {
        const qsizetype start = b.size();
        b.unicodeText(QStringLiteral("drevan-lister"), false);
        for (qsizetype i = b.size() - start; i < 112; ++i)
            b.u8(0x20); // padded with blanks
    });
    simple16(b, rtCodePage, 0x04B0); // UTF-16
    simple16(b, rtDsf, 0);
    simple16(b, rtTabId, 1);
    simple16(b, rtFnGroupCount, 14);
    simple16(b, rtWindowProtect, 0);
    simple16(b, rtProtect, 0);
    simple16(b, rtPassword, 0);
    simple16(b, rtProt4Rev, 0);
    simple16(b, rtProt4RevPass, 0);
    simple16(b, rtBackup, 0);
    simple16(b, rtHideObj, 0);
    b.record(rtWindow1, [&] {
        b.u16(0x0168);
        b.u16(0x001E);
        b.u16(0x4000);
        b.u16(0x2800);
        b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        b.u16(0);      // the selected sheet
        b.u16(0);      // the first tab shown
        b.u16(1);      // one sheet selected
        b.u16(0x0258);
    });
    simple16(b, rtDateMode, 0);
    simple16(b, rtPrecision, 1);
    simple16(b, rtRefreshAll, 0);
    simple16(b, rtBookBool, 0);
    for (int i = 0; i < 4; ++i)
        font(b, kAutoColour);
    font(b, kPaletteRed);
    // 15 style XFs as every workbook has them, the default cell XF, then ours.
    for (int i = 0; i < 15; ++i)
        xf(b, 0, true, HAlign::Left);
    xf(b, 0, false, HAlign::Left);
    for (quint16 f : {quint16(0), kRedFont})
        for (HAlign a : {HAlign::Left, HAlign::Center, HAlign::Right})
            xf(b, f, false, a);
    b.record(rtStyle, [&] {
        b.u16(0x8000); // built-in style on XF 0
        b.u8(0);       // "Normal"
        b.u8(0xFF);
    });
    qsizetype sheetPosAt = 0;
    b.record(rtBoundSheet, [&] {
        sheetPosAt = b.size();
        b.u32(0); // filled in once the sheet's place is known
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.unicodeText(options.sheetName.left(31), true);
    });
    const quint16 perBucket = quint16(std::max<size_t>(8, (strings.size() + 127) / 128));
    const std::vector<SstBucket> buckets = writeSst(b, strings, refs, perBucket);
    b.record(rtExtSst, [&] {
        b.u16(perBucket);
        for (const SstBucket& k : buckets) {
            b.u32(k.streamPos);
            b.u16(k.recordOffset);
            b.u16(0);
        }
    });
    b.record(rtEOF, [] {});
    strings.clear();

    // ---- the sheet
    b.patch32(sheetPosAt, quint32(b.size()));
    bof(b, 0x0010);
    const quint16 rowTwips = twips(table.rowHeightPx());
    b.record(rtDefaultRowHeight, [&] {
        b.u16(0x0001); // the rows' height differs from the font's
        b.u16(rowTwips);
    });
    simple16(b, rtWsBool, 0x04C1);
    simple16(b, rtDefColWidth, 8);
    for (int c = 0; c < cols; ++c)
        b.record(rtColInfo, [&] {
            b.u16(quint16(c));
            b.u16(quint16(c));
            b.u16(columnUnits(columns[size_t(c)].widthPx));
            b.u16(15);
            b.u16(columns[size_t(c)].hidden ? 0x0001 : 0x0000);
            b.u16(0);
        });
    b.record(rtDimensions, [&] {
        b.u32(0);
        b.u32(quint32(rows + 1));
        b.u16(0);
        b.u16(quint16(cols));
        b.u16(0);
    });
    std::vector<quint16> xfOfColumn(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        xfOfColumn[size_t(c)] = quint16(kFirstCellXf + int(horizontal(columns[size_t(c)].alignment)));
    // Rows go in blocks of 32: the blocks' ROW records, then their cells, as Excel lays
    // them out.
    for (qsizetype block = 0; block <= rows; block += 32) {
        const qsizetype end = std::min(block + 32, rows + 1);
        for (qsizetype r = block; r < end; ++r)
            b.record(rtRow, [&] {
                b.u16(quint16(r));
                b.u16(0);
                b.u16(quint16(cols));
                b.u16(rowTwips);
                b.u16(0);
                b.u16(0);
                b.u32(0x00000140); // height set by the user; reserved bit
            });
        for (qsizetype r = block; r < end; ++r) {
            const bool red = r > 0 && table.rowMarked(r - 1);
            for (int c = 0; c < cols; ++c)
                b.record(rtLabelSst, [&] {
                    b.u16(quint16(r));
                    b.u16(quint16(c));
                    b.u16(quint16(xfOfColumn[size_t(c)] + (red ? 3 : 0)));
                    b.u32(cellString[size_t(r * cols + c)]);
                });
        }
    }
    b.record(rtWindow2, [&] {
        // Grid lines, headers, zeros, outline symbols; the sheet is selected and shown.
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u32(0x40); // grid line colour: automatic
        b.u16(0);
        b.u16(0);
        b.u32(0);
    });
    b.record(rtEOF, [] {});
    // Small streams go to the container's short-sector area, which some readers of
    // workbooks do not look into.
    if (data.size() < 4096) data.append(4096 - data.size(), '\0');
    return data;
}

Status writeXls(const ExportTable& table, QIODevice& out, const XlsOptions& options) {
    const Result<QByteArray> made = xlsWorkbookStream(table, options);
    if (!made) return made.failure();
    const QByteArray& stream = made.value();

    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* container = gsf_outfile_msole_new(sink);
    bool ok = container != nullptr;
    if (ok) {
        GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
        ok = workbook && gsf_output_write(workbook, size_t(stream.size()),
                                          reinterpret_cast<const guint8*>(stream.constData()));
        if (workbook) {
            ok = gsf_output_close(workbook) && ok;
            g_object_unref(workbook);
        }
        ok = gsf_output_close(GSF_OUTPUT(container)) && ok;
        g_object_unref(container);
    }
    Status result;
    if (!ok) {
        result = Failure{QStringLiteral("The workbook container could not be written.")};
    } else {
        const auto size = qint64(gsf_output_size(sink));
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        if (out.write(reinterpret_cast<const char*>(bytes), size) != size)
            result = Failure{out.errorString()};
    }
    // The container closes its sink; the sink's bytes stay until it is released.
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    return result;
}

} // namespace drevan::exporting

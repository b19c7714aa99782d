#include "export/RtfWriter.h"

#include <QIODevice>
#include <QStringDecoder>

#include <array>

namespace drevan::exporting {
namespace {

// The document declares code page 1250 (Central European): the fallback byte written
// after each \uN, for readers that do not know \u, comes from it.
class FallbackTable {
  public:
    FallbackTable() {
        m_byte.fill(0);
        QStringDecoder decode("windows-1250");
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString s = decode(QByteArrayView(&byte, 1));
            if (s.size() == 1 && s.at(0).unicode() < m_byte.size() && s.at(0) != QChar::ReplacementCharacter)
                m_byte[s.at(0).unicode()] = quint8(b);
        }
    }
    // 0 when the code page has no such letter.
    quint8 byteFor(char16_t c) const { return c < m_byte.size() ? m_byte[c] : 0; }

  private:
    std::array<quint8, 0x2200> m_byte; // the code page's letters all lie below U+2200
};

const FallbackTable& fallback() {
    static const FallbackTable table;
    return table;
}

void appendNumber(QByteArray& out, int n) {
    out.append(QByteArray::number(n));
}

const char* alignWord(HAlign a) {
    switch (a) {
    case HAlign::Center:
        return "\\qc";
    case HAlign::Right:
        return "\\qr";
    case HAlign::Left:
        break;
    }
    return "\\ql";
}

} // namespace

void appendRtfText(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    const FallbackTable& table = fallback();
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.append('\\');
            out.append(char(c));
        } else if (c == u'\t') {
            out.append("\\tab ");
        } else if (c < 0x20 || c == 0x7F) {
            // Line breaks and other control characters inside a cell become blanks: the
            // cell stays one paragraph and the markup stays as written.
            out.append(' ');
        } else if (c < 0x80) {
            out.append(char(c));
        } else {
            // \uN takes a signed 16-bit number; a surrogate pair is written as two.
            out.append("\\u");
            appendNumber(out, int(qint16(c)));
            const quint8 b = table.byteFor(c);
            if (b != 0) {
                out.append("\\'");
                out.append(hex[b >> 4]);
                out.append(hex[b & 15]);
            } else {
                out.append('?');
            }
        }
    }
}

Status writeRtf(const ExportTable& table, QIODevice& out) {
    const int cols = table.columnCount();
    QByteArray buf;
    buf.reserve(1 << 20);
    QString error;
    auto flush = [&](bool force) {
        if (!error.isEmpty() || (!force && buf.size() < (1 << 20))) return;
        if (out.write(buf) != buf.size())
            error = out.errorString().isEmpty() ? QStringLiteral("write failed") : out.errorString();
        buf.clear();
    };

    // Every cell's text carries \noproof: no spelling or grammar marks in the document.
    buf.append("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1"
               "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}"
               "{\\colortbl;\\red0\\green0\\blue0;}"
               "\\paperw11906\\paperh16838\\margl720\\margr720\\margt720\\margb720"
               "\\viewkind1"
               "\n");

    // Row definition: borders for the whole row and the cells' right edges in twips,
    // from the view's column widths. It is repeated for every row, as RTF wants it.
    QByteArray rowDef = "\\trowd\\trgaph70\\trleft0"
                        "\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10"
                        "\\trbrdrr\\brdrs\\brdrw10\\trbrdrh\\brdrs\\brdrw10\\trbrdrv\\brdrs\\brdrw10";
    QByteArray headerDef;
    std::vector<HAlign> align(static_cast<size_t>(cols));
    {
        QByteArray cells;
        int edge = 0;
        for (int c = 0; c < cols; ++c) {
            const ExportColumn col = table.column(c);
            align[size_t(c)] = horizontal(col.alignment);
            edge += std::max(col.widthPx, 8) * 15;
            cells.append("\\cellx");
            appendNumber(cells, edge);
        }
        headerDef = rowDef + "\\trhdr" + cells + '\n';
        rowDef += cells + '\n';
    }
    auto writeRow = [&](const QByteArray& def, auto cellText) {
        buf.append(def);
        // Paragraph and character settings carry on from cell to cell; each cell only
        // says its alignment.
        buf.append("\\pard\\intbl\\plain\\f0\\fs20\\noproof");
        for (int c = 0; c < cols; ++c) {
            buf.append(alignWord(align[size_t(c)]));
            buf.append(' ');
            appendRtfText(buf, cellText(c));
            buf.append("\\cell");
        }
        buf.append("\\row\n");
    };
    writeRow(headerDef, [&](int c) { return table.column(c).header; });
    const qsizetype rows = table.rowCount();
    for (qsizetype r = 0; r < rows && error.isEmpty(); ++r) {
        writeRow(rowDef, [&](int c) { return table.cell(r, c); });
        flush(false);
    }
    buf.append("\\pard\\par\n}\n");
    flush(true);
    if (!error.isEmpty()) return Failure{error};
    return {};
}

} // namespace drevan::exporting

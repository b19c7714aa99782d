/*
 * Converts between bytes and text for the configured 8-bit code page, and for whole files that may
 * start with a byte-order mark. The code page name comes from the environment and is cached on
 * first use. On first decode a 256-entry table is built and checked against the converter.
 * fromAnsi then decodes through that table when it passed, through the converter otherwise, and
 * keeps only ASCII when the converter is unavailable. toAnsi always goes through the encoder or an
 * ASCII-only fallback, and decodeWithBom strips a recognised mark before choosing UTF-8, UTF-16 or
 * the code page.
 */
#include "platform/Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace drevan::codec {

QString ansiCodePageName() {
    // Read anew on every call, so checkCodePage's message shows the variable as it is now, while
    // codecName keeps the value from its own first call.
    const QByteArray env = qgetenv("DREVAN_ANSI_CODEPAGE");
    return env.isEmpty() ? QStringLiteral("windows-1250") : QString::fromLatin1(env);
}

namespace {
QByteArray codecName() {
    // Cached at first use: changing the variable afterwards no longer changes which converter is
    // built.
    static const QByteArray name = ansiCodePageName().toLatin1();
    return name;
}
} // namespace

namespace {
// A single-byte code page (windows-1250 and its kind) decodes byte by byte, so a table of
// its 256 characters, made once from the converter itself, decodes megabytes of record
// files without a call into the converter per file. A code page of more bytes per
// character gives a whole run of bytes another text than its bytes one by one, and is
// left to the converter.
struct SingleByteTable {
    bool usable = false;
    char16_t map[256] = {};
};

SingleByteTable makeTable() {
    SingleByteTable t;
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // Stateless so that nothing left over from one decode carries into the next one.
    QStringDecoder whole(codecName().constData(), QStringConverter::Flag::Stateless);
    if (!whole.isValid()) return t;
    const QString together = whole.decode(all);
    if (together.size() != 256) return t;
    for (int b = 0; b < 256; ++b) {
        QStringDecoder one(codecName().constData(), QStringConverter::Flag::Stateless);
        const QString alone = one.decode(all.sliced(b, 1));
        // Each byte decoded alone must give the one character it gives inside the full run. If a
        // byte needs a neighbour, or decodes differently alone, the table stays unusable and all
        // decoding goes to the converter.
        if (alone.size() != 1 || alone[0] != together[b]) return t;
        t.map[b] = together[b].unicode();
    }
    t.usable = true;
    return t;
}
} // namespace

Status checkCodePage() {
    // Both directions must be available; a working decoder alone would still leave writing limited
    // to ASCII.
    if (QStringDecoder(codecName().constData()).isValid() &&
        QStringEncoder(codecName().constData()).isValid())
        return {};
    return Failure{
        QStringLiteral("The code page \"%1\" ($DREVAN_ANSI_CODEPAGE) is not available on this system: "
                       "text outside ASCII cannot be read or written.")
            .arg(ansiCodePageName()),
        AppError::Kind::Convert};
}

const SingleByteTable& singleByteTable() {
    // Built once, on first use, through the language's thread-safe initialisation of a
    // function-local static.
    static const SingleByteTable table = makeTable();
    return table;
}

const char16_t* singleByteMap() {
    const SingleByteTable& table = singleByteTable();
    return table.usable ? table.map : nullptr;
}

QString fromAnsi(QByteArrayView bytes) {
    const SingleByteTable& table = singleByteTable();
    if (table.usable) {
        // One character per byte, so the text has exactly as many characters as there are input
        // bytes.
        QString text(bytes.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        const auto* in = reinterpret_cast<const uchar*>(bytes.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = table.map[in[i]];
        return text;
    }
    QStringDecoder dec(codecName().constData(), QStringConverter::Flag::Stateless);
    if (dec.isValid()) return dec.decode(bytes);
    // Without the code page only ASCII is certain.
    QString text(bytes.size(), Qt::Uninitialized);
    // Bytes 0x41 0xE9, for example, give "A" followed by U+FFFD.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        text[i] = b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter);
    }
    return text;
}

QByteArray toAnsi(QStringView text, bool* ok) {
    QStringEncoder enc(codecName().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        QByteArray out(text.size(), Qt::Uninitialized);
        bool fine = true;
        // Works per UTF-16 unit, so a character outside the BMP gives two '?' and the output
        // length always equals text.size().
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            fine = fine && c < 0x80;
            out[i] = c < 0x80 ? char(c) : '?';
        }
        if (ok) *ok = fine;
        return out;
    }
    QByteArray out = enc.encode(text);
    const bool fine = !enc.hasError();
    if (ok) *ok = fine;
    // The 0x1A bytes are rewritten only when the encoder reported an error.
    if (!fine) out.replace('\x1a', '?');
    return out;
}

bool canEncodeAnsi(QStringView text) {
    bool ok = false;
    toAnsi(text, &ok);
    return ok;
}

Bom detectBom(QByteArrayView b) {
    // A one- or two-byte input that is too short for a mark matches nothing and comes back as
    // None.
    if (b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF) return Bom::Utf8;
    if (b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) return Bom::Utf16LE;
    if (b.size() >= 2 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF) return Bom::Utf16BE;
    return Bom::None;
}

int bomLength(Bom bom) {
    switch (bom) {
    case Bom::Utf8:
        return 3;
    case Bom::Utf16LE:
    case Bom::Utf16BE:
        return 2;
    case Bom::None:
        break;
    }
    return 0;
}

QString decodeWithBom(QByteArrayView bytes) {
    const Bom bom = detectBom(bytes);
    // Skips the mark (0 bytes for None); detectBom reports only marks that fit, so the slice never
    // runs past the end.
    const QByteArrayView body = bytes.sliced(bomLength(bom));
    switch (bom) {
    case Bom::Utf8:
        return QString::fromUtf8(body);
    case Bom::Utf16LE: {
        QStringDecoder d(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return d.decode(body);
    }
    case Bom::Utf16BE: {
        QStringDecoder d(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return d.decode(body);
    }
    case Bom::None:
        break;
    }
    // No mark: the whole input goes through the code page.
    return fromAnsi(body);
}

} // namespace drevan::codec

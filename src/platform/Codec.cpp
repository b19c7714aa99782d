#include "platform/Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace drevan::codec {

QString ansiCodePageName() {
    const QByteArray env = qgetenv("DREVAN_ANSI_CODEPAGE");
    return env.isEmpty() ? QStringLiteral("windows-1250") : QString::fromLatin1(env);
}

namespace {
QByteArray codecName() {
    static const QByteArray name = ansiCodePageName().toLatin1();
    return name;
}
} // namespace

QString fromAnsi(QByteArrayView bytes) {
    QStringDecoder dec(codecName().constData(), QStringConverter::Flag::Stateless);
    if (!dec.isValid()) return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QByteArray toAnsi(QStringView text, bool* ok) {
    QStringEncoder enc(codecName().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        if (ok) *ok = true;
        return text.toLatin1();
    }
    QByteArray out = enc.encode(text);
    const bool fine = !enc.hasError();
    if (ok) *ok = fine;
    if (!fine) out.replace('\x1a', '?');
    return out;
}

bool canEncodeAnsi(QStringView text) {
    bool ok = false;
    toAnsi(text, &ok);
    return ok;
}

Bom detectBom(QByteArrayView b) {
    if (b.size() >= 3 && uchar(b[0]) == 0xEF && uchar(b[1]) == 0xBB && uchar(b[2]) == 0xBF) return Bom::Utf8;
    if (b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) return Bom::Utf16LE;
    if (b.size() >= 2 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF) return Bom::Utf16BE;
    return Bom::None;
}

int bomLength(Bom bom) {
    switch (bom) {
    case Bom::Utf8: return 3;
    case Bom::Utf16LE:
    case Bom::Utf16BE: return 2;
    case Bom::None: break;
    }
    return 0;
}

QString decodeWithBom(QByteArrayView bytes) {
    const Bom bom = detectBom(bytes);
    const QByteArrayView body = bytes.sliced(bomLength(bom));
    switch (bom) {
    case Bom::Utf8: return QString::fromUtf8(body);
    case Bom::Utf16LE: {
        QStringDecoder d(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return d.decode(body);
    }
    case Bom::Utf16BE: {
        QStringDecoder d(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return d.decode(body);
    }
    case Bom::None: break;
    }
    return fromAnsi(body);
}

} // namespace drevan::codec

#pragma once
// The recorder speaks and stores 8-bit text in the system's ANSI code page. Every
// protocol byte and every 8-bit file passes through these functions, so the choice of
// code page lives in one place.
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace drevan::codec {

// Name of the 8-bit code page in use: $DREVAN_ANSI_CODEPAGE, else "windows-1250"
// (the code page of the recorders' servers).
QString ansiCodePageName();

// Whether this system can convert the code page in use. When it cannot, that is an error
// to report (kind Convert), and the conversions below guess nothing: bytes of 0x80 and
// above read as U+FFFD, and characters outside ASCII are written as '?'.
Status checkCodePage();

QString fromAnsi(QByteArrayView bytes);
// The characters of the code page's 256 bytes when it has one character per byte (as
// fromAnsi decodes them), else null: for callers that decode megabytes piece by piece.
const char16_t* singleByteMap();
// Characters the code page cannot hold become '?'; `ok` (if given) tells whether all fit.
QByteArray toAnsi(QStringView text, bool* ok = nullptr);
bool canEncodeAnsi(QStringView text);

enum class Bom { None, Utf8, Utf16LE, Utf16BE };
Bom detectBom(QByteArrayView bytes);
int bomLength(Bom bom);
// Decodes a whole file: a byte-order mark selects UTF-8 or UTF-16, otherwise the ANSI
// code page is used.
QString decodeWithBom(QByteArrayView bytes);

} // namespace drevan::codec

#pragma once
// Word-processor documents: RTF, which every word processor opens, saved under the .doc
// name. The document is one table (header row first, one column per table column) and
// nothing after it but an empty paragraph. All output is 7-bit: markup characters are
// escaped and every other letter is written as \uN with an 8-bit fallback, so no text of
// the list can change the markup and every reader shows the letters.
#include "export/ExportTable.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace drevan::exporting {

// A failure says what went wrong.
Status writeRtf(const ExportTable& table, QIODevice& out);

// One text as RTF body text (appended to `out`).
void appendRtfText(QByteArray& out, QStringView text);

} // namespace drevan::exporting

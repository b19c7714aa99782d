#include "platform/TextMetrics.h"

#include <QString>
#include <algorithm>

namespace drevan {

int accentSafeLineHeight(const QFontMetrics& fm) {
    const QRect ink = fm.tightBoundingRect(QStringLiteral("ÁÉÍÓÖŐÚÜŰÅgjpqy"));
    const int above = std::max(0, -ink.top() - fm.ascent());
    const int below = std::max(0, ink.bottom() + 1 - fm.descent());
    // Centred text gets half the extra room on each side.
    return fm.height() + 2 * std::max(above, below);
}

} // namespace drevan

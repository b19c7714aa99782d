#pragma once
// Line heights that leave room for every mark of Hungarian text.
#include <QFontMetrics>

namespace drevan {

// Height of one line of text with room for the marks above the capitals (Á, Ő, Ü) and the
// tails below (g, j, y), as drawn centred in a box of this height. QFontMetrics::height()
// is the font's ascent plus descent; with common fonts the marks above a capital reach
// past the ascent, and a box exactly that high cuts them off at small sizes.
int accentSafeLineHeight(const QFontMetrics& fm);

} // namespace drevan

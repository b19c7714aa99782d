#pragma once
// Small glyphs drawn for this program (no borrowed artwork): lines and shapes painted at
// whatever size and scale the icon is asked for, in the palette's text colour, so that
// they stay sharp at 200 % and follow a dark theme.
#include <QIcon>

namespace drevan {

enum class Glyph {
    Days,      // a calendar leaf with one day marked
    Direction, // two arrows, one in and one out
    Line,      // a telephone handset
    Operator,  // a person with a headset
    DateRange, // a calendar leaf with a span marked
    Folder,    // an open folder
};

QIcon glyphIcon(Glyph glyph);

} // namespace drevan

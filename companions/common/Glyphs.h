#pragma once

#include <QImage>

class QPixmap;

namespace vrn::common {

// The pictures that LoadGlyph hands out.
enum class GlyphIndex { Maximize = 0, Restore = 1, PopupHeader = 2 };

// Replaces the picture by the 16 by 16 glyph of the index (0 maximize and 1
// restore in the header's dark grey, 2 the popup header symbol in white).
// Raises vrn::Exception for any other index.
void loadGlyph(QPixmap &picture, int index);

// The icon of a message kind (0 notice, 1 error, 2 question, 3 information;
// other kinds as notice), size by size pixels.
QImage messageIcon(int kind, int size);

} // namespace vrn::common

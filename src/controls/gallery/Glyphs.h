#pragma once

#include <QColor>
#include <QImage>

namespace vrn {

// Glyphs drawn at run time, with real per-pixel alpha, so that the gallery
// needs no picture files: a filled disc with a white tick, and a picture for
// stretching (a sky with a sun).
QImage tickGlyph(int size, const QColor &color);
QImage pictureGlyph(int width, int height);

} // namespace vrn

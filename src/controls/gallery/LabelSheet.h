#pragma once

namespace vrn {

class GallerySheet;

// The label in its looks: parent colour, fills, frames, glyphs, automatic
// size, alignments, disabled and Korean captions.
void addLabelSection(GallerySheet &sheet);

} // namespace vrn

#pragma once

namespace vrn {

class GallerySheet;

// The button in its looks: the four states, grouped toggles, transparency and
// frame modes, corners, every glyph placement, press offset, drop-down mark,
// automatic size, blinking and the shell's own button kinds.
void addButtonSection(GallerySheet &sheet);

} // namespace vrn

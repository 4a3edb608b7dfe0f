#pragma once

namespace vrn {

class GallerySheet;

// The panel in its looks: fills, frames, transparency, captions, every glyph
// placement and every flow style.
void addPanelSection(GallerySheet &sheet);

} // namespace vrn

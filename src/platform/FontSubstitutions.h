#pragma once

#include "vrnplatform_export.h"

namespace vrn {

// Maps the font names that the system's windows use ("GulimChe", "Arial",
// "Tahoma", "맑은 고딕", ...) to families installed here, Korean ones falling
// back to a Korean family so that Hangul always renders. Call once after the
// application object exists; calling it again does no harm.
VRNPLATFORM_EXPORT void installFontSubstitutions();

} // namespace vrn

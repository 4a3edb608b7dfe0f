#pragma once

#include "vrnplatform_export.h"

#include <QString>

namespace vrn {

// The folder that stands for drive C: $VRN_DRIVE_C when set, otherwise
// ${XDG_DATA_HOME:-~/.local/share}/VRN/drive_c (a relative XDG_DATA_HOME is
// ignored, as the XDG rules say). Ends with "/".
VRNPLATFORM_EXPORT QString driveC();

// Maps a Windows path ("C:\\VRN_POS\\Lib\\") or a drive-relative one
// ("VRN_POS/Lib/") to a native path under drive C. Separators become "/",
// ".." stops at the root of drive C and a trailing separator is kept.
VRNPLATFORM_EXPORT QString driveCPath(const QString &windowsPath);

// <drive C>/Windows/ and <drive C>/Windows/System32/.
VRNPLATFORM_EXPORT QString windowsDirectory();
VRNPLATFORM_EXPORT QString systemDirectory();

} // namespace vrn

#pragma once

#include "vrnstartup_export.h"

#include <QString>

// The application name of this program; also its title, which makes it run
// as the POS variant.
inline constexpr char kAppName[] = "VRN_POS";

// The install locations derived from the application name. They lie on
// drive C whatever folder the program was started from; folders end with "/".
struct VRNSTARTUP_EXPORT TAppPaths
{
    QString AppName;
    QString AppPath;      // <drive C>/VRN_POS/
    QString LibPath;      // <drive C>/VRN_POS/Lib/
    QString InstalledExe; // <drive C>/VRN_POS/VRN_POS.exe
    QString StagedExe;    // <drive C>/VRN_POS/Lib/VRN_POS.exe

    static TAppPaths ForApplication(const QString &appName);
};

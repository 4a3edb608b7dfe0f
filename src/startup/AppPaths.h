#pragma once

#include "vrnstartup_export.h"

#include <QString>

// The application name of this program as delivered; also its title, which
// makes it run as the POS variant.
inline constexpr char kAppName[] = "VRN_POS";
// The name of an installed copy that runs as the ERP variant.
inline constexpr char kAppNameErp[] = "VRN_ERP";

// The application name of an installed copy: its executable's file name
// without ".exe" ("VRN_ERP.exe" runs as VRN_ERP), spelt as kAppName or
// kAppNameErp when it is one of them in another case ("vrn_pos.exe" runs as
// VRN_POS, under its folder); kAppName when the executable is not known or
// its name would not name one folder.
VRNSTARTUP_EXPORT QString AppNameOfExecutable(const QString &executable);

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

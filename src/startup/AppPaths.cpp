#include "AppPaths.h"

#include "Paths.h"

TAppPaths TAppPaths::ForApplication(const QString &appName)
{
    TAppPaths paths;
    paths.AppName = appName;
    paths.AppPath = vrn::driveCPath(QStringLiteral("C:\\%1\\").arg(appName));
    paths.LibPath = paths.AppPath + QStringLiteral("Lib/");
    const QString exe = appName + QStringLiteral(".exe");
    paths.InstalledExe = paths.AppPath + exe;
    paths.StagedExe = paths.LibPath + exe;
    return paths;
}

#include "AppPaths.h"

#include "Paths.h"

#include <QFileInfo>

QString AppNameOfExecutable(const QString &executable)
{
    QString name = QFileInfo(executable).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    // The name becomes a folder under drive C; one that would name another
    // folder there is not taken.
    if (name.isEmpty() || name == u'.' || name == QLatin1String("..") || name.contains(u'\\'))
        return QString::fromLatin1(kAppName);
    // Drive C's folders are named with the constant's spelling; a file
    // system that tells case apart would otherwise give a copy started as
    // vrn_pos.exe a folder, and a Config.ini, of its own.
    for (const char *known : {kAppName, kAppNameErp}) {
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known);
    }
    return name;
}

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

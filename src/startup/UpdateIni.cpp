/*
 * Reads and writes the installed version of each downloaded file through one ini file, keyed by
 * file name.
 */
#include "UpdateIni.h"

namespace {

const QString sectionUpdate = QStringLiteral("UPDATE");

} // namespace

// The name is appended directly, so appPath must end with a path separator.
TUpdateIni::TUpdateIni(const QString &appPath)
    : FIni(appPath + QStringLiteral("Update.ini"))
{
}

QString TUpdateIni::InstalledVersion(const QString &fileName) const
{
    return FIni.readString(sectionUpdate, fileName);
}

void TUpdateIni::SetInstalledVersion(const QString &fileName, const QString &version)
{
    FIni.writeString(sectionUpdate, fileName, version);
}

void TUpdateIni::SetInstalledVersions(const QList<QPair<QString, QString>> &versions)
{
    FIni.writeStrings(sectionUpdate, versions);
}

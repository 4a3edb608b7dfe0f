#include "UpdateIni.h"

namespace {

const QString sectionUpdate = QStringLiteral("UPDATE");
const QString sectionStaged = QStringLiteral("STAGED");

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

void TUpdateIni::SetStagedVersion(const QString &fileName, const QString &version)
{
    FIni.writeString(sectionStaged, fileName, version);
}

void TUpdateIni::InstallStagedVersion(const QString &fileName)
{
    const QString version = FIni.readString(sectionStaged, fileName);
    if (version.isEmpty())
        return;
    // Installed first: a failure between the two writes leaves the record
    // that the next replacement of the same copy writes again.
    FIni.writeString(sectionUpdate, fileName, version);
    FIni.writeString(sectionStaged, fileName, QString());
}

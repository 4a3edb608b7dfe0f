#pragma once

#include "IniFile.h"
#include "vrnstartup_export.h"

#include <QList>
#include <QPair>
#include <QString>

// Update.ini in the application folder: section UPDATE, one key a
// downloaded file (its name with the extension, as the download list gives
// it), the version last installed as the value. Entries are never removed.
// The shell's own executable is installed only by the replacement, so the
// version of a staged copy waits in section STAGED until the replacement
// has moved it into place.
class VRNSTARTUP_EXPORT TUpdateIni
{
public:
    explicit TUpdateIni(const QString &appPath);

    const QString &FileName() const { return FIni.fileName(); }

    // Empty when the file has never been installed.
    QString InstalledVersion(const QString &fileName) const;
    // Raises vrn::Exception when the file cannot be written.
    void SetInstalledVersion(const QString &fileName, const QString &version);
    // Several (file name, version) records in one write of the file.
    void SetInstalledVersions(const QList<QPair<QString, QString>> &versions);

    // The version of the executable staged under that name; raises
    // vrn::Exception when the file cannot be written.
    void SetStagedVersion(const QString &fileName, const QString &version);
    // After the replacement: the staged version becomes the installed one.
    // Nothing is recorded when no version waits; raises vrn::Exception
    // when the file cannot be written.
    void InstallStagedVersion(const QString &fileName);

private:
    vrn::IniFile FIni;
};

#pragma once

#include "IniFile.h"
#include "vrnstartup_export.h"

#include <QList>
#include <QPair>
#include <QString>

// Update.ini in the application folder: section UPDATE, one key a
// downloaded file (its name with the extension, as the download list gives
// it), the version last installed as the value. Entries are never removed.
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

private:
    vrn::IniFile FIni;
};

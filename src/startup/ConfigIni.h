#pragma once

#include "IniFile.h"
#include "vrnstartup_export.h"

#include <QString>

// The login window's remembered choices and the local overrides, as read
// from Config.ini, each with its default for a missing file or key.
struct VRNSTARTUP_EXPORT TConfigSettings
{
    QString CompCD = QStringLiteral("10");
    QString LangCD = QStringLiteral("1");
    // UserInfo/Save is exactly "Y".
    bool SaveUserID = false;
    // UserInfo/UserID when SaveUserID, otherwise empty.
    QString SavedUserID;
    // Download/Down: fetch a module library before each load.
    bool Download = true;
    QString HeaderColor = QStringLiteral("cmDarkShadow");
    QString Host;
    QString Port;
    // Connect/TLS as written ("1" turns https on; the connection refuses
    // values other than 0 and 1) and Connect/CAFile, a relative path taken
    // from the application folder. Both apply with or without a host
    // override.
    QString Tls;
    QString CAFile;

    // Connect/Host and Connect/Port replace the server connection's only
    // when both are set.
    bool HasServerOverride() const { return !Host.isEmpty() && !Port.isEmpty(); }
};

// Config.ini in the application folder. Writes raise vrn::Exception.
class VRNSTARTUP_EXPORT TConfigIni
{
public:
    explicit TConfigIni(const QString &appPath);

    const QString &FileName() const { return FIni.fileName(); }

    TConfigSettings Read() const;
    // OK in the settings window.
    void WriteCompany(const QString &compCD, const QString &langCD);
    // Every successful sign-in: the user ID whatever the remember button
    // says, then Save "Y" or "N".
    void WriteSignIn(const QString &userID, bool saveUserID);

private:
    vrn::IniFile FIni;
};

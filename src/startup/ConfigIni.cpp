/*
 * Maps the keys of Config.ini to a settings struct and writes the login choices back. Read starts
 * from the struct's own defaults and passes several of them as the fallback for a missing key. The
 * write methods store key by key, so an exception in the second write leaves the first value in
 * place.
 */
#include "ConfigIni.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString sectionUserInfo = QStringLiteral("UserInfo");
const QString sectionDownload = QStringLiteral("Download");
const QString sectionSet = QStringLiteral("Set");
const QString sectionConnect = QStringLiteral("Connect");

} // namespace

// The folder must end with a slash, as the file name is simply appended.
TConfigIni::TConfigIni(const QString &appPath)
    : FIni(appPath + QStringLiteral("Config.ini"))
{
}

TConfigSettings TConfigIni::Read() const
{
    TConfigSettings s;
    s.CompCD = FIni.readString(sectionUserInfo, QStringLiteral("CompCD"), s.CompCD);
    s.LangCD = FIni.readString(sectionUserInfo, QStringLiteral("LangCD"), s.LangCD);
    s.SaveUserID = FIni.readString(sectionUserInfo, QStringLiteral("Save"), QStringLiteral("N"))
                   == u"Y";
    if (s.SaveUserID)
        s.SavedUserID = FIni.readString(sectionUserInfo, QStringLiteral("UserID"));
    s.Download = FIni.readBool(sectionDownload, QStringLiteral("Down"), s.Download);
    s.HeaderColor = FIni.readString(sectionSet, QStringLiteral("HeaderColor"), s.HeaderColor);
    s.Host = FIni.readString(sectionConnect, QStringLiteral("Host"));
    s.Port = FIni.readString(sectionConnect, QStringLiteral("Port"));
    s.Tls = FIni.readString(sectionConnect, QStringLiteral("TLS")).trimmed();
    const QString caFile = FIni.readString(sectionConnect, QStringLiteral("CAFile")).trimmed();
    // An empty value stays empty instead of turning into the folder itself. With the file in
    // /opt/app, "certs/../ca.pem" becomes /opt/app/ca.pem; an absolute path is kept.
    if (!caFile.isEmpty())
        s.CAFile = QDir::cleanPath(QFileInfo(FIni.fileName()).absoluteDir().filePath(caFile));
    return s;
}

void TConfigIni::WriteCompany(const QString &compCD, const QString &langCD)
{
    FIni.writeString(sectionUserInfo, QStringLiteral("CompCD"), compCD);
    FIni.writeString(sectionUserInfo, QStringLiteral("LangCD"), langCD);
}

void TConfigIni::WriteSignIn(const QString &userID, bool saveUserID)
{
    // The ID is stored even when Save becomes "N"; Read then leaves it out.
    FIni.writeString(sectionUserInfo, QStringLiteral("UserID"), userID);
    FIni.writeString(sectionUserInfo, QStringLiteral("Save"),
                     saveUserID ? QStringLiteral("Y") : QStringLiteral("N"));
}

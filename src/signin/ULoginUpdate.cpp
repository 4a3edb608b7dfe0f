// The update step of the sign-in: the download list, Update.ini, the files
// themselves and the run-time packages.
#include "ULogin.h"

#include "UpdateRules.h"

#include "AppPaths.h"
#include "ClientDataSet.h"
#include "ConnectionUse.h"
#include "Desktop.h"
#include "Exception.h"
#include "Files.h"
#include "LitePanel.h"
#include "MessageBox.h"
#include "NameValueList.h"
#include "Paths.h"
#include "ProgressBar.h"
#include "SignedFile.h"
#include "SqlConnection.h"
#include "SysParams.h"
#include "UMain.h"
#include "UServerMethodsClient.h"
#include "UpdateIni.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <optional>

namespace {

// Upper bound, in characters, on what GetWinSysDirectory returns; a longer path is cut, not
// refused.
constexpr int MaxDirectoryLength = 260;

void ShowDownloadFailure(QWidget *parent, const QString &name, const QString &reason)
{
    vrn::showMessageBox(UpdateRules::FailureText(name, reason), QStringLiteral("Application Error"),
                        vrn::MsgIcon::Error, vrn::MsgButtons::Ok, parent);
}

// The one fetch of code: version, when given, is what the download list
// names, and a signature for another version is refused, so an older signed
// release cannot be recorded as the listed one.
void FetchSignedFile(TFMain *main, const QString &source, const QString &destination, vrn::FileSync sync,
                     const std::optional<QString> &version)
{
    QByteArray bytes;
    QByteArray signature;
    {
        vrn::SqlConnection *connection = main->SQLConn;
        const vrn::ConnectionUse use(connection);
        const vrn::NameValueList &sysParams = *main->SysParamList;
        TServerMethodsClient client(connection);
        const QVariant reply = client.DownloadFile(sysParams.value(SysParamKey::COMPCD),
                                                   sysParams.value(SysParamKey::USERID), source, false);
        if (reply.typeId() != QMetaType::QByteArray)
            throw vrn::Exception(QStringLiteral("The server sent no file for %1").arg(source));
        bytes = reply.toByteArray();
        signature = client.DownloadFileSignature();
    }

    // Code is checked before anything of it reaches the disk.
    const QString baseName = QFileInfo(destination).fileName();
    try {
        vrn::TrustedKeys::load(vrn::trustedKeysFile(main->Paths().AppPath)).verify(baseName, bytes, signature, version);
    } catch (const vrn::Exception &e) {
        throw vrn::Exception(QStringLiteral("The signature of %1 is refused: %2").arg(baseName, e.message()));
    }
    // A folder that another user may write lets them swap the file after
    // the check; the folder must exist already.
    vrn::requireTrustedLocation(QFileInfo(destination).absolutePath());
    // Written aside and renamed over, so that a failure leaves the old file
    // whole.
    vrn::installFileAtomically(destination, bytes,
                               UpdateRules::IsExecutable(baseName) ? vrn::InstalledMode::Executable
                                                                   : vrn::InstalledMode::Data,
                               sync);
}

// Stops at one character, so a bare "/" survives as the root, while "C:/Windows//" becomes
// "C:/Windows".
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString TFLogin::GetWinSysDirectory(int code) const
{
    // Any code other than SystemDirectoryCode gives the Windows directory. The separator is
    // stripped because UpdateProgramFiles appends its own "/" when it fills the Folders.
    const QString folder = WithoutTrailingSeparator(
        code == UpdateRules::SystemDirectoryCode ? vrn::systemDirectory() : vrn::windowsDirectory());
    return folder.left(MaxDirectoryLength);
}

void TFLogin::DownloadServerFile(const QString &source, const QString &destination)
{
    // Suits a single file that no later flush will cover, such as a run-time package.
    DownloadServerFile(source, destination, vrn::FileSync::Now);
}

void TFLogin::DownloadServerFile(const QString &source, const QString &destination, vrn::FileSync sync)
{
    FetchSignedFile(FMain, source, destination, sync, std::nullopt);
}

void TFLogin::UpdateProgramFiles()
{
    vrn::ClientDataSet *list = FMain->CDSList;
    const vrn::NameValueList &sysParams = *FMain->SysParamList;
    const TAppPaths &paths = FMain->Paths();

    vrn::NameValueList params;
    params.setValue(QStringLiteral("P_COMPCD"), sysParams.value(SysParamKey::COMPCD));
    params.setValue(QStringLiteral("P_LANGCD"), sysParams.value(SysParamKey::LANGCD));
    params.setValue(QStringLiteral("P_PGMGB"), sysParams.value(SysParamKey::PGMGB));
    OpenServerData(list, QStringLiteral("PKG_FMAIN.PROC_OPEN_DOWNLOAD"), params.commaText());
    const auto closeList = qScopeGuard([list] { list->close(); });

    TUpdateIni updateIni(paths.AppPath);
    // The versions reach Update.ini together once their files are on disk:
    // a crash before leaves them unrecorded, so they are fetched again.
    QList<QPair<QString, QString>> installed;
    // The own executable's version counts as installed only once the
    // replacement has moved it into place.
    std::optional<QPair<QString, QString>> staged;
    QSet<QString> writtenFolders;
    for (list->first(); !list->eof();) {
        const QString pgmId = list->text(QStringLiteral("PGMID"));
        const QString version = list->text(QStringLiteral("VERSION"));
        const UpdateRules::Staging staging =
            UpdateRules::StagingOf(pgmId, list->text(QStringLiteral("PGMPATH")), paths.AppName);
        if (staging == UpdateRules::Staging::Own)
            FMain->FExeVersion = version;
        // Another program's executable would never run from this library
        // folder, and a run that hands over nothing (the one after a
        // replacement) would stage the own one for no one.
        const bool notStaged = staging == UpdateRules::Staging::Foreign
                               || (staging == UpdateRules::Staging::Own && paths.StagedExe.isEmpty());
        if (notStaged || updateIni.InstalledVersion(pgmId) == version)
            list->deleteRecord();
        else
            list->next();
    }

    if (!list->isEmpty()) {
        const QString downUrl = sysParams.value(SysParamKey::DOWNURL);
        const UpdateRules::Folders folders{paths.AppPath, paths.LibPath,
                                           GetWinSysDirectory(UpdateRules::WindowsDirectoryCode) + u'/',
                                           GetWinSysDirectory(UpdateRules::SystemDirectoryCode) + u'/'};
        ProgressBar->setMaximum(list->recordCount());
        ProgressBar->setValue(0);
        PnlStatusBar->show();
        for (list->first(); !list->eof(); list->next()) {
            const QString pgmId = list->text(QStringLiteral("PGMID"));
            const QString version = list->text(QStringLiteral("VERSION"));
            const std::optional<UpdateRules::Destination> destination =
                UpdateRules::DestinationOf(pgmId, list->text(QStringLiteral("PGMPATH")), folders);
            if (destination && destination->recordWhenPresent && vrn::fileExists(destination->path)) {
                installed.append({pgmId, version});
                continue;
            }
            vrn::processMessages();
            try {
                if (!destination)
                    throw vrn::Exception(QStringLiteral("The server names a destination outside its folder"));
                FetchSignedFile(FMain, downUrl + pgmId, destination->path, vrn::FileSync::Later, version);
                writtenFolders.insert(QFileInfo(destination->path).absolutePath());
                if (destination->path == paths.StagedExe)
                    staged = {pgmId, version};
                else
                    installed.append({pgmId, version});
            } catch (const std::exception &e) {
                ShowDownloadFailure(this, pgmId, QString::fromUtf8(e.what()));
                break;
            }
            ProgressBar->setValue(ProgressBar->value() + 1);
            vrn::processMessages();
        }
    }
    try {
        for (const QString &folder : std::as_const(writtenFolders))
            vrn::syncFileSystemOf(folder);
        updateIni.SetInstalledVersions(installed);
        if (staged)
            updateIni.SetStagedVersion(staged->first, staged->second);
    } catch (const vrn::Exception &e) {
        ShowDownloadFailure(this, QStringLiteral("Update.ini"), e.message());
    }

    // Present packages are never replaced and their failures stay silent:
    // a missing one is tried again at the next sign-in.
    for (const QString &package : UpdateRules::RunTimePackages()) {
        const QString destination = paths.AppPath + package;
        if (vrn::fileExists(destination))
            continue;
        try {
            DownloadServerFile(sysParams.value(SysParamKey::DOWNURL) + package, destination);
        } catch (const std::exception &) {
        }
    }
}

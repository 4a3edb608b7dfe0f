#include "ShellStartupWindows.h"

#include "SignInPictures.h"
#include "ULogin.h"

#include "AppPaths.h"
#include "UAppVariant.h"
#include "UMain.h"

QWidget *TShellStartupWindows::CreateMainWindow(const TAppPaths &paths)
{
    SignInPictures::PrepareLoginPicture(AppNameIdxOf(paths.AppName));
    return new TFMain(paths, paths.AppName);
}

QDialog *TShellStartupWindows::CreateLoginWindow(QWidget *mainWindow, const TAppPaths &)
{
    auto *main = qobject_cast<TFMain *>(mainWindow);
    return main ? new TFLogin(main) : nullptr;
}

// The grid layout windows belong to the child window host, which this build
// does not hold yet; the layout store works without its shared windows.
QWidget *TShellStartupWindows::CreateGridAliasWindow(QWidget *)
{
    return nullptr;
}

QWidget *TShellStartupWindows::CreateGridInfoWindow(QWidget *)
{
    return nullptr;
}

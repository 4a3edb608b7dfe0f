/*
 * Creates the main window first, then the login and grid windows that are built on it. Those three
 * receive it as a plain QWidget and need a TFMain; for null or another type they create nothing
 * and return null.
 */
#include "ShellStartupWindows.h"

#include "SignInPictures.h"
#include "ULogin.h"

#include "AppPaths.h"
#include "UAppVariant.h"
#include "UGridAlias.h"
#include "UMain.h"
#include "USetGridInfo.h"

QWidget *TShellStartupWindows::CreateMainWindow(const TAppPaths &paths)
{
    // Started before the main window is constructed, so that the drawing runs on a worker thread
    // meanwhile.
    SignInPictures::PrepareLoginPicture(AppNameIdxOf(paths.AppName));
    return new TFMain(paths, paths.AppName);
}

QDialog *TShellStartupWindows::CreateLoginWindow(QWidget *mainWindow, const TAppPaths &)
{
    auto *main = qobject_cast<TFMain *>(mainWindow);
    return main ? new TFLogin(main) : nullptr;
}

// Hidden shared instances; the layout commands open windows of their own for
// each use.
QWidget *TShellStartupWindows::CreateGridAliasWindow(QWidget *mainWindow)
{
    auto *main = qobject_cast<TFMain *>(mainWindow);
    return main ? new TFGridAlias(main, main) : nullptr;
}

QWidget *TShellStartupWindows::CreateGridInfoWindow(QWidget *mainWindow)
{
    auto *main = qobject_cast<TFMain *>(mainWindow);
    return main ? new TFSetGridInfo(main, main) : nullptr;
}

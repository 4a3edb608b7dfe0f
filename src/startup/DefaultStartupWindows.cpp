/*
 * Supplies no windows: each method returns null, and TProgramEntry treats the absent login window
 * as a rejected sign-in.
 */
#include "DefaultStartupWindows.h"

QWidget *TDefaultStartupWindows::CreateMainWindow(const TAppPaths &)
{
    return nullptr;
}

QDialog *TDefaultStartupWindows::CreateLoginWindow(QWidget *, const TAppPaths &)
{
    return nullptr;
}

QWidget *TDefaultStartupWindows::CreateGridAliasWindow(QWidget *)
{
    return nullptr;
}

QWidget *TDefaultStartupWindows::CreateGridInfoWindow(QWidget *)
{
    return nullptr;
}

#pragma once

#include "StartupWindows.h"
#include "vrnstartup_export.h"

// The windows of this build: the sign-in, the main window and the grid
// layout windows are not part of it yet, so every window is absent and a
// normal start ends after telling the user so.
class VRNSTARTUP_EXPORT TDefaultStartupWindows : public IStartupWindows
{
public:
    QWidget *CreateMainWindow(const TAppPaths &paths) override;
    QDialog *CreateLoginWindow(QWidget *mainWindow, const TAppPaths &paths) override;
    QWidget *CreateGridAliasWindow(QWidget *mainWindow) override;
    QWidget *CreateGridInfoWindow(QWidget *mainWindow) override;
};

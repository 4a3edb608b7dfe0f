#pragma once

#include "StartupWindows.h"

// The windows of the shell that the program entry creates: the main window
// (hidden) and the login window on it.
class TShellStartupWindows : public IStartupWindows
{
public:
    QWidget *CreateMainWindow(const TAppPaths &paths) override;
    // Null when the main window is not the shell's.
    QDialog *CreateLoginWindow(QWidget *mainWindow, const TAppPaths &paths) override;
    QWidget *CreateGridAliasWindow(QWidget *mainWindow) override;
    QWidget *CreateGridInfoWindow(QWidget *mainWindow) override;
};

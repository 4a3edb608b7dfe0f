#pragma once

class QDialog;
class QWidget;
struct TAppPaths;

// The windows that the program entry creates at a normal start, in this
// order. The sign-in, the main window and the grid layout store implement
// it; the entry owns what it returns. Any of them may be absent (nullptr):
// without a login window the sign-in counts as refused.
class IStartupWindows
{
public:
    virtual ~IStartupWindows() = default;

    // Created hidden; the application's main window (TFMain). The paths are
    // the entry's and stay valid for the life of the process.
    virtual QWidget *CreateMainWindow(const TAppPaths &paths) = 0;
    // TFLogin, run modally; its result is QDialog::Accepted only after a
    // complete sign-in.
    virtual QDialog *CreateLoginWindow(QWidget *mainWindow, const TAppPaths &paths) = 0;
    // The single shared instances the grid layout store uses (TFGridAlias,
    // TFSetGridInfo).
    virtual QWidget *CreateGridAliasWindow(QWidget *mainWindow) = 0;
    virtual QWidget *CreateGridInfoWindow(QWidget *mainWindow) = 0;
};

#pragma once

#include "AppPaths.h"
#include "vrnstartup_export.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class IStartupWindows;
class QApplication;

// The staged shell starts the installed executable with "1" after it has
// replaced it, and with this text followed by the reason when it could not.
inline constexpr char kReplacementFailedArgument[] = "--replacement-failed=";

// What the entry does to other processes and to its own; the program uses
// the platform's, tests their own.
struct VRNSTARTUP_EXPORT TEntryHooks
{
    // Starts an executable detached ("Open" through the shell); may throw.
    std::function<void(const QString &program, const QStringList &arguments)> StartProgram;
    // Ends the own process at once. The platform's never returns.
    std::function<void(int exitCode)> Terminate;

    static TEntryHooks Platform();
};

// The program entry: fixes the install locations, completes a pending
// replacement of the executable, runs the sign-in and then the main window
// or hands over to a staged executable.
//
// Run() returns the exit code with which the caller terminates the process
// at once. The entry owns the windows it created; those still alive go with
// it, which in the program never happens because the process ends first.
class VRNSTARTUP_EXPORT TProgramEntry
{
public:
    explicit TProgramEntry(IStartupWindows &windows, TEntryHooks hooks = TEntryHooks::Platform());
    ~TProgramEntry();
    TProgramEntry(const TProgramEntry &) = delete;
    TProgramEntry &operator=(const TProgramEntry &) = delete;

    // argc and argv as main() received them; they must outlive the entry.
    // The executable's name in argv[0] is the application name and title.
    int Run(int &argc, char **argv);

    // Those of kAppName until Run takes the executable's name. StagedExe is
    // empty in a run that hands over nothing: after a failed replacement,
    // or when a staged copy cannot be deleted.
    const TAppPaths &Paths() const { return FPaths; }
    // The main window as long as it exists.
    QWidget *MainWindow() const { return FMainWindow; }

private:
    void CleanUp(const QString &argument);
    bool ReplaceExecutable(const QStringList &arguments);
    void ReportFailedReplacement() const;
    int NormalStart(int &argc, char **argv);
    int SignIn();
    void DestroyMainWindow();
    int RunMessageLoop();

    IStartupWindows &FWindows;
    TEntryHooks FHooks;
    TAppPaths FPaths;
    bool FReplacementFailed = false;
    QString FReplacementFailure;
    std::unique_ptr<QApplication> FApplication;
    QPointer<QWidget> FMainWindow;
    QPointer<QWidget> FGridAliasWindow;
    QPointer<QWidget> FGridInfoWindow;
};

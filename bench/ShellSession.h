#pragma once

#include "AppPaths.h"

#include <QString>
#include <QTemporaryDir>

class TFMain;

namespace vrn::test {
class AppServerProcess;
}

// The shell signed in against the reference server on a drive C of its
// own, with Common.dll and the built modules already in the library folder
// and downloading off, so that opening a program fetches nothing.
class TShellSession
{
public:
    explicit TShellSession(const QString &title);
    ~TShellSession();
    TShellSession(const TShellSession &) = delete;
    TShellSession &operator=(const TShellSession &) = delete;

    // Raises when the sign-in does not complete; the main window is shown.
    TFMain *SignIn(const vrn::test::AppServerProcess &server, const QString &userID, const QString &password);
    const TAppPaths &Paths() const { return FPaths; }

private:
    QString FTitle;
    QTemporaryDir FDrive;
    TAppPaths FPaths;
    TFMain *FMain = nullptr;
};

// One sign-in of a fresh main and login window on the drive C of paths,
// from the click on LOGIN to the main window shown, in milliseconds; the
// main window is closed again. Raises when the sign-in does not complete.
double TimedSignIn(const TAppPaths &paths, const QString &userID, const QString &password);

// VmRSS of this process, in KiB.
long ResidentKiB();

// Runs the benchmark on the shell's application object, offscreen unless a
// platform is set, with the binaries beside this program; an error is
// printed and ends it with 1.
int RunOffscreenBenchmark(int &argc, char **argv, int (*run)());

// Drops the offscreen platform's notes on what it cannot do, which would
// bury the figures.
void QuietPlatformNotes();

#pragma once

#include "SignInBench.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QMdiSubWindow;
class TFChild;
class TFMain;

namespace vrn::test {
class AppServerProcess;
}

// The shell signed in against the reference server as a user meets it,
// for running programs: the real Common.dll in the library folder, the
// built modules in the server's file store, which the loader fetches into
// the library folder. The messages that the common services show are
// recorded as "caption|text" and answered from Answers (1, OK, when none is
// left); a child window run modally goes to OnPopup.
class TProgramBench
{
public:
    // Copies the built modules into the server's file store.
    static void PublishModules(const vrn::test::AppServerProcess &server);

    explicit TProgramBench(const QString &title = QStringLiteral("VRN_POS"));
    ~TProgramBench();
    TProgramBench(const TProgramBench &) = delete;
    TProgramBench &operator=(const TProgramBench &) = delete;

    // Signs in and shows the main window; false when the sign-in did not
    // complete.
    bool SignIn(const vrn::test::AppServerProcess &server, const QString &userID, const QString &password);

    TFMain *Main() const;
    const TAppPaths &Paths() const { return FSignIn.Paths(); }
    TSignInBench &SignInBench() { return FSignIn; }

    QList<QMdiSubWindow *> Tabs() const;
    // The program ids of the tabs in tab order.
    QStringList TabPrograms() const;
    TFChild *Child(int tab) const;
    TFChild *ActiveChild() const;
    QString ActiveProgram() const;
    // The entry of the menu bar with that program id, searched through the
    // submenus; null without one.
    QAction *MenuEntry(const QString &pgmId) const;
    QStringList RecentPrograms() const;

    // The calls that the test module of that tab recorded, cleared after.
    QStringList TakeModuleLog(TFChild *child) const;
    // Whether the program's library is loaded in the process.
    bool LibraryLoaded(const QString &pgmId) const;

    QStringList Messages;
    QList<int> Answers;
    std::function<int(TFChild *popup)> OnPopup;

private:
    int AnswerModal(QDialog *dialog);

    TSignInBench FSignIn;
};

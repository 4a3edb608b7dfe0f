#pragma once

#include "AppPaths.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QDialog;
class QWidget;
class TFChild;
class TFLogin;
class TFMain;

namespace vrn {
class DataGrid;
}

namespace vrn::test {
class AppServerProcess;
}

// Renders the windows of the shell to PNG files from their real code paths:
// a drive C of its own, the reference server with its demo data, the real
// Common.dll. Every dialog that would run modally is shown, painted, saved
// under the name given beforehand and answered without blocking.
class TShotSession
{
public:
    TShotSession(const QString &outDir, vrn::test::AppServerProcess &server);
    ~TShotSession();
    TShotSession(const TShotSession &) = delete;
    TShotSession &operator=(const TShotSession &) = delete;

    // Everything, for the three variants; returns the files written.
    QStringList RenderAll();

private:
    // A new installation of the variant: folders, Config.ini, Common.dll.
    TAppPaths Install(const QString &title, bool serverOverride);
    void OpenLogin(const TAppPaths &paths, const QString &title);
    void CloseLogin();
    void SignIn(const QString &userID, const QString &password);

    void RenderVariant(const QString &title, const QString &userID, const QString &password);
    void RenderLoginBoxes();
    void RenderPasswordChange();
    void RenderWorking();
    void RenderMessageKinds();
    // The main window running programs: its menu opened, three tabs, the
    // program search with its results, a program as a modal popup and the
    // POS status bar with its quick buttons.
    void RenderPrograms();
    // The bookmark submenu open, and the bookmark editor during a drag.
    void RenderBookmarks();
    // A message of the message program open in its reading pane.
    void RenderNotices();
    // The notice popup of the first check with news of all three kinds, and
    // the status bar in both phases of its blinking buttons.
    void RenderNoticePopup();
    // The look-up over the company list, and with a filter that none passes.
    void RenderLookup();
    // The alias window of a layout being saved over the sales list, and the
    // list of its saved layouts.
    void RenderGridLayouts();
    // The daily sales screen's summary by shop and month, then nested by
    // category, and with a field's value list open.
    void RenderPivotGrid();
    // A shop list grouped by two columns, and a column's value list open.
    void RenderModuleGrids();
    // The print previews of the sales list grouped by day and of the daily
    // sales summary.
    void RenderPrintPreview();
    // The lock window over the main window, which it makes transparent.
    void RenderLock();

    // The next modal dialog is saved under this name and answered so.
    void ExpectModal(const QString &name, int result);
    int AnswerModal(QDialog *dialog);
    void Save(QWidget *window, const QString &name);
    // Lets the queued events and a few timers run, then repaints the
    // window if one is given.
    static void Settle(QWidget *window = nullptr);
    // The sales list PS02010 as the only tab, loaded with its rows: its
    // child window and its grid.
    std::pair<TFChild *, vrn::DataGrid *> OpenSalesList();
    // The window with the popups open over it, each where it is on the
    // screen.
    void SaveWithPopups(QWidget *window, const QList<QWidget *> &popups, const QString &name);

    QDir FOut;
    vrn::test::AppServerProcess &FServer;
    QString FDriveC;
    QStringList FWritten;
    QStringList FExpectedNames;
    QList<int> FExpectedResults;
    std::unique_ptr<TFMain> FMain;
    TFLogin *FLogin = nullptr;
};

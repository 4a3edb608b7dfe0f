#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <exception>

class QAction;
class QMdiSubWindow;
class QSize;
class TFChild;
class TFMain;

namespace vrn {
class DataSet;
}

// The module loader of the main window: LoadLib opens a program as a tab
// or a modal popup (menu row, task control, switching to an open copy,
// loading its library, its child window, the module's start), the recent
// list it records into, the refresh of the blocked menus, the commands that
// close tabs and the status texts when no tab is left.
//
// LoadLib lets waiting events be processed, so a click, a timer or a module
// message can run another LoadLib (or rebuild the menu) in the middle of
// one; it keeps no menu row, cursor or window across those points without
// finding it again.
class TModuleLoader : public QObject
{
    Q_OBJECT
public:
    // Connects to the window's closing commands and its menu button, which
    // must exist.
    explicit TModuleLoader(TFMain &window);
    ~TModuleLoader() override;

    // A program id that is not a plain name of letters, digits, "_" and "-"
    // opens nothing, whatever the menu holds: it names files.
    void LoadLib(const QString &DLLName, int ParamInt, const QString &ParamStr, bool CalledByUser, bool Modal,
                 bool ToolbarVisible);

    // Records an opened program on the server, then at the top of the recent
    // submenu.
    void SaveRecentPgm(const QString &PgmID, const QString &PgmNm);
    // POS: refreshes the task control (its blocked message only for a click,
    // a Sender) and rebuilds the menu.
    void BtnEnableMemuClick(QObject *Sender);

    // Close the active tab's child window.
    void MenuCloseClick();
    void BtnCloseClick();
    // Sender MenuCloseAllExceptThis keeps the active tab; any other closes
    // every tab, from the last to the first.
    void MenuCloseAllClick(QAction *Sender);
    // No child window left: the status texts are emptied; PnlCloseAll shows
    // exactly while there is one.
    void ActiveFormChange();

    // The menu path of a row: the names of its folders from the top down to
    // it, joined by " > ", with one leading space. The row's own level
    // starts the walk up.
    static QString MenuPath(const vrn::DataSet &menuRows, int row);
    // The first row of that program id, -1 without one.
    static int FindMenuRow(const vrn::DataSet &menuRows, const QString &pgmId);

    // The child window of the active tab, null when it holds none.
    TFChild *ActiveChild() const;
    // A LoadLib is in progress (it lets events in, so it may be nested).
    bool Loading() const { return FLoads > 0; }

private:
    struct TProgramRow;

    // Steps 8 to 19 of a load, once no open copy took the request.
    void OpenNewCopy(const TProgramRow &row, int ParamInt, const QString &ParamStr, bool autoOpen, bool Modal,
                     bool ToolbarVisible);
    void ConfigureCommandButtons(TFChild *child, const TProgramRow &row);
    void ShowAsPopup(TFChild *child, const QSize &formSize, bool ToolbarVisible);
    // Removes a child window whose start failed; one with a module call
    // still running goes once that has returned.
    void Discard(TFChild *child);
    void ShowMsgC05(const QString &subject);
    // Reports an error as one escaping an event would be.
    void Report(const std::exception &error);
    // Whether the window still has its common services (a close during an
    // event processed by a load ends them).
    bool Running() const;
    QList<QMdiSubWindow *> Tabs() const;

    TFMain &FWindow;
    int FLoads = 0;
};

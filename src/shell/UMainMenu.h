#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QStyle;
class TFMain;
class TLiteButton;

namespace vrn {
class DataSet;
}

// The main window's ways to a program: the menu bar built from the menu list
// that the server grants, with its bookmark and recent submenus, the program
// search edit and, in the POS variant, the quick buttons of the status bar.
// Each ends in the window's LoadLib.
class TMainMenu : public QObject
{
    Q_OBJECT
public:
    // The recent submenu keeps this many programs.
    static constexpr int RecentCount = 10;
    // The caption of the search edit while nothing is typed; not translated.
    static constexpr char SearchPrompt[] = "Search Program";

    // Styles the window's menu bar and connects to its controls, which must
    // exist.
    explicit TMainMenu(TFMain &window);
    ~TMainMenu() override;

    // Opens the menu list into CDSMenu, the recent list into CDSList and the
    // bookmarks into CDSBook, then rebuilds the menu bar from them. A server
    // error is raised before the bar is touched, so the previous menu stays.
    void CreateMainMenu();
    // The building step: replaces every entry of the bar by those of the
    // menu rows (CDSMenu's columns), the bookmark rows and the recent rows
    // (PGMID, PGMNM), with the enabled states the task lists give.
    void BuildMenuBar(const vrn::DataSet &menuRows, const vrn::DataSet &bookmarkRows, const vrn::DataSet &recentRows);

    // Opens the bookmarks into CDSBook and refills the bookmark submenu from
    // them; a server error is raised before the submenu is touched.
    void CreateBookmarkMenu();
    // Replaces the entries of the bookmark submenu by those of the rows
    // (PGMID, PGMNM, MENULEVEL, MENUYN; the top level is 1): folders always
    // enabled, programs as the task lists allow; a row whose parent slot is
    // empty is not shown.
    void BuildBookmarkMenu(const vrn::DataSet &bookmarkRows);
    // Bookmarks the program of the selected tab on the server and appends
    // it to the bookmark submenu; nothing without a tab.
    void BtnAddBookmarkClick();
    // Runs the bookmark editor modally.
    void BtnBookSettingClick();

    // Whether a menu entry may be chosen: USEYN "Y", and a folder, or no task
    // pending, or a program that one of the task lists allows.
    static bool EntryEnabled(const QString &useYN, bool folder, const QString &pgmId, const QStringList &taskPgmList,
                             const QStringList &taskPgmListEx);
    // The same for an entry of the recent list, which has no USEYN.
    static bool RecentEnabled(const QString &pgmId, const QStringList &taskPgmList, const QStringList &taskPgmListEx);

    // Opens the program of a menu, bookmark or recent entry as the user's
    // own choice.
    void MenuItemClick(QAction *Sender);
    // Puts the program at the top of the recent submenu, once, and drops
    // the entries below the first RecentCount. Nothing without a submenu or
    // a program id.
    void PutRecentProgram(const QString &PgmID, const QString &PgmNm);

    // The POS quick buttons, in the order of the start-up.
    void AddQuickButtons();
    TLiteButton *AddQuickButton(const QString &PgmID);
    void QuickButtonClick(QObject *Sender);
    // Toggles the caption between black and red.
    void QuickButtonBlink(QObject *Sender);

    // The program search's button: opens the search program with the typed
    // text, unless the edit shows its prompt.
    void EdtSearchPGMPropertiesButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *NewFolder(QWidget *parent, const QString &caption, bool enabled);
    QAction *NewProgramEntry(QWidget *container, const QString &pgmId, const QString &caption, bool enabled);
    QMenu *AddTopLevelFolder(const QString &caption, bool enabled = true);
    QString MenuParams();
    void OpenBookmarks();
    void RemoveAllEntries();

    TFMain &FWindow;
    QPointer<QMenuBar> FBar;
    // The look of the menu bar and of its drop-down menus; it outlives
    // them, as the window's controls go before this object.
    std::unique_ptr<QStyle> FStyle;
    QAction *FSearchButton = nullptr;
};

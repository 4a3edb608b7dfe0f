#pragma once

#include "UTickCount.h"
#include "UUnlockSecret.h"
#include "WindowMessages.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class ICommon;
class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QStandardItemModel;
class QTimer;
class TChkMsgThread;
class TFLock;
class TIdleLock;
class TFWorking;
class TMainFrame;
class TMainMenu;
class TMainWorking;
class TModuleLoader;
class TModuleMessages;
class TNoticeDisplay;
class TProgramEnd;
class TLiteButton;
class TLiteLabel;
class TLitePanel;
struct TAppPaths;

namespace vrn {
class ClientDataSet;
class DynamicLibrary;
class NameValueList;
class ProviderConnection;
class SqlConnection;
class TextEdit;
} // namespace vrn

// The shell's main window: a borderless frame around the tabbed area in
// which every business module runs. Created hidden by the program entry;
// the sign-in fills its system parameters and calls Init, after which it is
// shown. Fields and controls are public as the other windows of the shell
// reach them by name.
class TFMain : public QWidget, public vrn::WindowMessageHandler
{
    Q_OBJECT
public:
    // The title selects the application variant ("VRN_POS" POS, "VRN_ERP"
    // ERP, anything else local). The paths must outlive the window.
    TFMain(const TAppPaths &paths, const QString &applicationTitle, QWidget *parent = nullptr);
    ~TFMain() override;

    // Binds Common.dll, installs the application hooks, logs the connection,
    // runs the POS task control, builds the menu, opens the start program
    // and starts the background work. Raises the error of a failed server
    // call; a missing Common.dll is reported here and ends Init silently
    // (vrn::Abort). A Common set beforehand is used as it is.
    void Init();

    // The one way to open a program (by its program id).
    void LoadLib(const QString &DLLName, int ParamInt, const QString &ParamStr, bool CalledByUser,
                 bool Modal, bool ToolbarVisible);

    void SetHeaderColor(TLitePanel *APanel, const QString &AColorMapsName);
    void SetPopupMenuCaption(QMenu *AMenu);
    // A counted pair that suspends and resumes drawing of the tabbed area.
    void LockClientWindowUpdate();
    void UnlockClientWindowUpdate();

    // The task control check: fills FTaskPgmListEx and FTaskPgmList from
    // the server; returns true when a task is pending, with its name.
    bool CheckTaskControl(QString *taskName = nullptr);
    // The translated blocked message for a pending task.
    void ShowTaskBlockedMessage(const QString &taskName);
    // Opens the head office's remote support page (REMOTEURL, http or https
    // only) in the browser; raises for another address or none.
    void BtnRmtCtrlClick();

    vrn::WindowHandle Handle() const { return FHandle; }
    const TAppPaths &Paths() const { return FPaths; }
    TFWorking *WorkingWindow() const;
    TMainFrame *Frame() const { return FFrame; }
    TMainMenu *MainMenu() const { return FMainMenu; }
    TModuleLoader *Loader() const { return FLoader; }

    // Hides the window behind the lock window until the user's password is
    // typed; the window comes back whatever ends the lock.
    void BtnLockProgramClick();
    // What the lock window checks the password against, from the sign-in.
    void SetUnlockSecret(const TUnlockSecret &secret) { FUnlockSecret = secret; }
    // The lock window while the program is locked.
    TFLock *LockWindow() const { return FLock; }
    TIdleLock *IdleLock() const { return FIdleLock; }

    vrn::LResult handleWindowMessage(quint32 message, vrn::WParam wParam,
                                     vrn::LParam lParam) override;

    // Fields, in the system's order.
    TChkMsgThread *FChkMsgThread = nullptr;
    std::unique_ptr<vrn::DynamicLibrary> FCommonHandle;
    bool FIsLogin = false;
    quint32 FLeftSecond = 0;
    quint32 FStartTick = 0;
    int FLockWindowUpdateCount = 0;
    QMenu *FRecentMenuItem = nullptr;
    QMenu *FBookmarkItem = nullptr;
    QStringList FTaskPgmList;
    QStringList FTaskPgmListEx;
    // Owned by the window from Init, or from being set before it, until the
    // teardown deletes it ahead of unloading its library.
    ICommon *Common = nullptr;
    int FAppNameIdx = -1;
    bool FDownloadYN = true;
    QString FExeVersion;
    int FChkUnreadCnt[3] = {0, 0, 0};
    int FChkNewTrdCnt[3] = {0, 0, 0};
    QVariant FChkThreadData[3];
    // Guards the three notice slots between the message check thread and
    // the notice display.
    QMutex FChkLock;
    vrn::NameValueList *SysParamList = nullptr;

    // Controls.
    TLitePanel *PnlMain = nullptr;
    TLitePanel *PnlHeader = nullptr;
    QWidget *ImgHeaderIcon = nullptr;
    TLiteLabel *LblUser = nullptr;
    TLiteButton *BtnPgmClose = nullptr;
    TLiteButton *BtnMaximize = nullptr;
    TLiteButton *BtnMinimize = nullptr;
    TLiteButton *BtnLockProgram = nullptr;
    TLiteButton *BtnBookSetting = nullptr;
    TLiteButton *BtnAddBookmark = nullptr;
    vrn::TextEdit *EdtSearchPGM = nullptr;
    TLitePanel *PnlCompCD = nullptr;
    TLiteLabel *LblCompCD = nullptr;
    vrn::TextEdit *EdtCompCD = nullptr;
    TLiteLabel *LblCompNm = nullptr;
    TLitePanel *PnlMenu = nullptr;
    QMenuBar *TBXToolbar = nullptr;
    TLiteButton *BtnEnableMemu = nullptr;
    TLiteButton *BtnRmtCtrl = nullptr;
    TLitePanel *PnlStatusBar = nullptr;
    TLiteLabel *LblVersion = nullptr;
    TLiteLabel *LblPgmRemark = nullptr;
    TLiteLabel *LblMenuLocation = nullptr;
    TLitePanel *PnlCloseAll = nullptr;
    TLiteButton *BtnClose = nullptr;
    QMdiArea *MDIManager = nullptr;
    QMenu *MainPopup = nullptr;
    QAction *MenuClose = nullptr;
    QAction *MenuCloseAllExceptThis = nullptr;
    QAction *MenuCloseAll = nullptr;
    vrn::ClientDataSet *CDSList = nullptr;
    vrn::ClientDataSet *CDSMenu = nullptr;
    vrn::ClientDataSet *CDSBook = nullptr;
    vrn::SqlConnection *SQLConn = nullptr;
    vrn::ProviderConnection *DSPConn = nullptr;
    // Rows "VRNErp" and "VRNPos".
    QStandardItemModel *MainImageCollection = nullptr;
    QTimer *TimerMenu = nullptr;
    QTimer *TimerLogout = nullptr;
    // Once, ahead of the end of the sale time.
    QTimer *TimerSaleWarning = nullptr;
    // The tick count of the sale time check.
    TTickSource TickSource = TickCount;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void SelectSkin();
    void FormCreate();
    void CreateHeader();
    void CreateMenuPanel();
    void CreateStatusBar();
    void CreateTabbedArea();
    void CreateData();
    void PlaceCloseAll();

    void BindCommon();
    void InstallApplicationHooks();
    void RemoveApplicationHooks();
    void SaveConnectionLog();
    void TranslateControls();
    void PrepareCompanyPanel();
    void SetCommandButtonFonts();
    void CheckSaleTime();
    void AppModalBegin();
    void AppModalEnd();
    void SetClientHook();
    // Idempotent, so that a window destroyed without being closed (a refused
    // sign-in) leaves no hook behind either.
    void Teardown();

    // Installs ParseSmartDate as every date editor's smart-text conversion.
    void InstallSmartDateHook();
    // Writes the RFID reader's settings file into the application folder
    // when it is missing.
    void CreateRfidSettingsFile();
    // Builds the menu bar with the bookmark and recent submenus.
    void CreateMainMenu();
    // Adds the POS quick buttons to the status bar.
    void AddQuickButtons();
    // Starts the message check thread on SERVERHOST and SERVERPORT.
    void StartChkMsgThread();
    // Ends the message check thread, ignoring its errors.
    void EndChkMsgThread();
    // Stops the RFID reader and ends its service program, ignoring errors.
    void StopRfidReader();
    // Ends the program when the permitted sale time has run out.
    void TimerLogoutTimer();
    void StartSaleWarning();
    void TimerSaleWarningTimer();
    // Config.ini [Set] IdleLockMinutes, 0 or missing: no idle lock.
    void StartIdleLock();
    void IdleLockTimeout();
    // Refreshes the task control and the menu.
    void TimerMenuTimer();
    // Empties the status texts and shows PnlCloseAll while child windows exist.
    void ActiveFormChange();
    // Lets the user choose another company.
    void EdtCompCDPropertiesButtonClick();

    const TAppPaths &FPaths;
    const QString FApplicationTitle;
    vrn::WindowHandle FHandle = 0;
    bool FHooksInstalled = false;
    bool FSmartDateInstalled = false;
    std::unique_ptr<TMainWorking> FWorking;
    TMainFrame *FFrame = nullptr;
    TMainMenu *FMainMenu = nullptr;
    TModuleLoader *FLoader = nullptr;
    TModuleMessages *FModuleMessages = nullptr;
    TNoticeDisplay *FNoticeDisplay = nullptr;
    TProgramEnd *FProgramEnd = nullptr;
    TUnlockSecret FUnlockSecret;
    TFLock *FLock = nullptr;
    TIdleLock *FIdleLock = nullptr;
    bool FInSaleWarning = false;
    // The sale time ran out under the lock or the warning; their caller
    // closes the window once they have ended.
    bool FCloseDeferred = false;
};

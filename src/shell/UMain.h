#pragma once

#include "WindowMessages.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

class ICommon;
class QMdiArea;
class QMenu;
class TChkMsgThread;
class TFWorking;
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
    // (vrn::Abort).
    void Init();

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

    vrn::WindowHandle Handle() const { return FHandle; }
    const TAppPaths &Paths() const { return FPaths; }
    TFWorking *WorkingWindow() const;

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
    ICommon *Common = nullptr;
    int FAppNameIdx = -1;
    bool FDownloadYN = true;
    QString FExeVersion;
    int FChkUnreadCnt[3] = {0, 0, 0};
    int FChkNewTrdCnt[3] = {0, 0, 0};
    QVariant FChkThreadData[3];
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
    QWidget *TBXToolbar = nullptr;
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
    vrn::ClientDataSet *CDSList = nullptr;
    vrn::ClientDataSet *CDSMenu = nullptr;
    vrn::ClientDataSet *CDSBook = nullptr;
    vrn::SqlConnection *SQLConn = nullptr;
    vrn::ProviderConnection *DSPConn = nullptr;

private:
    const TAppPaths &FPaths;
    vrn::WindowHandle FHandle = 0;
};

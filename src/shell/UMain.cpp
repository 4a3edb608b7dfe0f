#include "UMain.h"

#include "AppException.h"
#include "AppPaths.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "DateEdit.h"
#include "DynamicLibrary.h"
#include "Exception.h"
#include "IniFile.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "MessageBox.h"
#include "ModalRun.h"
#include "NameValueList.h"
#include "NoticeRules.h"
#include "ProviderConnection.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "UAppVariant.h"
#include "UChkMsgThread.h"
#include "UFormatSettings.h"
#include "UHiddenWindows.h"
#include "UIdleLock.h"
#include "UIdro.h"
#include "UICommon.h"
#include "ULock.h"
#include "UMDIManager.h"
#include "UMainFrame.h"
#include "UMainMenu.h"
#include "UMainPictures.h"
#include "UMainWorking.h"
#include "UModuleContract.h"
#include "UModuleLoader.h"
#include "UModuleCall.h"
#include "UModuleMessages.h"
#include "UProgramEnd.h"
#include "URemoteSupport.h"
#include "UNoticeDisplay.h"
#include "UServerMethodsClient.h"
#include "UShellMessages.h"
#include "USmartDate.h"
#include "UTaskControl.h"
#include "UTickCount.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

using namespace LiteUtils;

namespace {

// Packs red into the low byte and blue into the third, so rgb(0xE0, 0x48, 0x48) is 0x4848E0.
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

// How long the sign-out at closing may take in all, in milliseconds.
constexpr int kSignOutDeadline = 3000;

// Ends the session on the server, so its token is worth nothing from here
// on. The window closes whatever the server says, and soon: a server that
// does not answer holds it up for a few seconds, not for the read time-out.
void signOut(vrn::SqlConnection &conn, const vrn::NameValueList &sysParams)
{
    if (conn.sessionToken().isEmpty())
        return;
    conn.setDeadline(QDeadlineTimer(kSignOutDeadline));
    const auto unbound = qScopeGuard([&conn] { conn.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever)); });
    try {
        vrn::NameValueList params;
        params.setValue(QStringLiteral("P_COMPCD"), sysParams.value(QStringLiteral("COMPCD")));
        params.setValue(QStringLiteral("P_USERID"), sysParams.value(QStringLiteral("USERID")));
        TServerMethodsClient client(&conn);
        client.ExecProc(sysParams.value(QStringLiteral("COMPCD")), sysParams.value(QStringLiteral("LANGCD")),
                        sysParams.value(QStringLiteral("USERID")), QStringLiteral("PKG_FMAIN.PROC_DELETE_SESSION"),
                        params.commaText());
    } catch (const std::exception &) {
    }
    conn.setSessionToken(QString());
}

// The window's name, which also names its server package in procedure
// patterns such as "PKG_%s.PROC_SAVE_CONLOG".
constexpr char kWindowName[] = "FMain";
constexpr char kSkinName[] = "HarborStyle";
constexpr char kCommonLibrary[] = "Common.dll";

constexpr QSize kDesignSize(1280, 680);
constexpr int kBorderWidth = 2;
constexpr int kMainHeight = 82;
constexpr int kHeaderHeight = 44;
constexpr int kMenuHeight = kMainHeight - kHeaderHeight;
constexpr int kStatusBarHeight = 23;
constexpr int kPosStatusBarHeight = 41;
constexpr int kCloseAllSize = 18;
constexpr int kTimerLogoutInterval = 600000;
constexpr int kTimerMenuInterval = 900000;
// How long before the end of the sale time the user is warned.
constexpr quint32 kSaleWarningSeconds = 300;
constexpr char kMsgSaleTimeEnding[] = "MSG_SALETIME_ENDING";
constexpr int kChkMsgConnectTimeout = 5;
constexpr int kChkMsgReadTimeout = 20;

// The design hints, which Init replaces by their translations.
constexpr char kHintAddBookmark[] = "AddBookmark";
constexpr char kHintBookSetting[] = "ConfigBookmark";
constexpr char kHintLockProgram[] = "LockProgram";
constexpr char kCaptionCompCD[] = "COMPCD";

constexpr TColor kFrameOuter = rgb(0x9A, 0x98, 0x99);
constexpr TColor kStatusBarColor = rgb(0xE7, 0xE7, 0xE7);
constexpr TColor kCloseAllColor = rgb(0xF7, 0xF7, 0xF7);
constexpr TColor kCloseAllFrame = rgb(0xB8, 0xB8, 0xB8);
constexpr TColor kButtonOver = rgb(0xD8, 0xD8, 0xD8);
constexpr TColor kButtonOverFrame = rgb(0xC2, 0xC2, 0xC2);
constexpr TColor kButtonDown = rgb(0xC8, 0xC8, 0xC8);
constexpr TColor kCloseOver = rgb(0xE0, 0x48, 0x48);
constexpr TColor kCloseDown = rgb(0xC4, 0x2B, 0x2B);

struct TColorMap
{
    const char *Name;
    TColor MenuColor;
    TColor HeaderColor;
    TColor FontColor;
};

// A row gives the menu, header and font colour in that order. The first row is also what
// ColorMapByName falls back to, so the table must not be empty.
constexpr TColorMap kColorMaps[] = {
    {"cmDarkShadow", rgb(0xEF, 0xEF, 0xEF), rgb(0xE8, 0xE8, 0xE8), rgb(0x5B, 0x58, 0x59)},
};

// A name the table does not hold selects its first map.
const TColorMap &ColorMapByName(const QString &name)
{
    for (const TColorMap &map : kColorMaps) {
        if (name.compare(QLatin1String(map.Name), Qt::CaseInsensitive) == 0)
            return map;
    }
    return kColorMaps[0];
}

// Aligns a control inside its panel; the margins give its size across the
// side, the bounds its size along it. Controls of one side are placed in
// the order their bounds give them, so callers lay the bounds out in that
// order.
void AlignControl(QWidget *control, TAlign align, const QRect &bounds, const QMargins &margins)
{
    control->setGeometry(bounds);
    if (auto *lite = qobject_cast<TLiteControl *>(control)) {
        lite->SetMargins(margins);
        lite->SetAlignWithMargins(true);
        lite->SetAlign(align);
        return;
    }
    // Controls that are not a TLiteControl, such as the menu bar, have no such setters, so the
    // same three values are left on them as dynamic properties.
    control->setProperty("Margins", QVariant::fromValue(margins));
    control->setProperty("AlignWithMargins", true);
    control->setProperty("Align", int(align));
}

// Walks one side of a panel from its edge inwards, handing out the bounds
// and margins of controls of a given size at a given distance from the
// panel's top.
class TSideCursor
{
public:
    // A right-hand cursor starts at the panel's width and a left-hand one at 0. The size is read
    // once, so the panel must have its geometry before the cursor is made.
    TSideCursor(TAlign side, QSize panelSize)
        : FSide(side)
        , FPanelHeight(panelSize.height())
        , FPosition(side == alRight ? panelSize.width() : 0)
    {
    }

    void Place(QWidget *control, QSize size, int top, int gapBefore = 0, int gapAfter = 0)
    {
        // gapBefore lies towards the side the walk starts from, so it becomes the right margin on
        // the right side and the left margin on the left. The bottom margin is what remains: in a
        // header 44 high, a control 28 high at top 8 keeps 8 below it.
        const QMargins margins(FSide == alRight ? gapAfter : gapBefore, top,
                               FSide == alRight ? gapBefore : gapAfter, FPanelHeight - top - size.height());
        const int outer = size.width() + gapBefore + gapAfter;
        int left = 0;
        // From the right the position moves first, as it then marks the outer left edge. With the
        // position at 1202, a button 28 wide with gaps 8 and 1 takes 37: the position becomes 1165
        // and the button stands at 1166.
        if (FSide == alRight) {
            FPosition -= outer;
            left = FPosition + margins.left();
        } else {
            left = FPosition + margins.left();
            FPosition += outer;
        }
        AlignControl(control, FSide, QRect(QPoint(left, top), size), margins);
    }

private:
    TAlign FSide;
    int FPanelHeight;
    int FPosition;
};

// The common start of the window's panels, without caption or edges; a caller adds the edges it
// wants.
TLitePanel *NewPanel(QWidget *parent, const char *name)
{
    auto *panel = new TLitePanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetShowCaption(false);
    panel->SetBevelEdges({});
    return panel;
}

TLiteLabel *NewLabel(QWidget *parent, const char *name)
{
    auto *label = new TLiteLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->SetTransparent(true);
    label->SetBevelEdges({});
    return label;
}

void SetFaceColors(TLiteButton *button, TColor face, TColor frame)
{
    // Start and end colour are the same, which gives a flat face; a caller that passes the face as
    // the frame too makes the frame blend into it.
    button->SetColor(face);
    button->SetColorEnd(face);
    button->SetColorFrame(frame);
}

// A button of the header that shows a glyph only, in the header's colour.
TLiteButton *NewGlyphButton(QWidget *parent, const char *name, MainPictures::TFrameGlyph glyph, TColor face)
{
    auto *button = new TLiteButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetGlyph(MainPictures::FrameGlyph(glyph));
    button->SetGlyphAlign(blGlyphCenter);
    SetFaceColors(button, face, face);
    button->SetOverColor(kButtonOver);
    button->SetOverColorEnd(kButtonOver);
    button->SetOverColorFrame(kButtonOverFrame);
    button->SetDownColor(kButtonDown);
    button->SetDownColorEnd(kButtonDown);
    button->SetDownColorFrame(kButtonOverFrame);
    return button;
}

TLiteButton *NewCaptionButton(QWidget *parent, const char *name, const QString &caption, TColor face)
{
    auto *button = new TLiteButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(caption);
    button->SetBorderRadius(3);
    button->SetColor(rgb(0xFB, 0xFB, 0xFB));
    button->SetColorEnd(face);
    button->SetColorFrame(kButtonOverFrame);
    button->SetOverColor(rgb(0xFF, 0xFF, 0xFF));
    button->SetOverColorEnd(kButtonOver);
    button->SetOverColorFrame(rgb(0xA8, 0xA8, 0xA8));
    button->SetDownColor(kButtonDown);
    button->SetDownColorEnd(kButtonOver);
    button->SetDownColorFrame(rgb(0xA8, 0xA8, 0xA8));
    return button;
}

void SetBoldBlack(TLiteButton *button)
{
    // Works on a copy of the button's present font, so a family set earlier, as on BtnRmtCtrl, is
    // kept.
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->SetFontColor(clBlack);
    button->SetFontDownColor(clBlack);
    button->SetFontOverColor(clBlack);
}

} // namespace

TFMain::TFMain(const TAppPaths &paths, const QString &applicationTitle, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , FPaths(paths)
    , FApplicationTitle(applicationTitle)
    , FWorking(std::make_unique<TMainWorking>(this))
{
    setObjectName(QLatin1String(kWindowName));
    SelectSkin();
    // Closing frees the window (FormClose).
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls are made in the window's font, so that none is laid out
    // in another one first.
    setFont(QFont(QStringLiteral("GulimChe"), 9));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    layout->setSpacing(0);
    PnlMain = NewPanel(this, "PnlMain");
    PnlMain->setFixedHeight(kMainHeight);
    CreateHeader();
    CreateMenuPanel();
    CreateTabbedArea();
    CreateStatusBar();
    layout->addWidget(PnlMain);
    layout->addWidget(MDIManager, 1);
    layout->addWidget(PnlStatusBar);
    CreateData();

    FFrame = new TMainFrame(*this);
    FMainMenu = new TMainMenu(*this);
    FLoader = new TModuleLoader(*this);
    FModuleMessages = new TModuleMessages(*this);
    FProgramEnd = new TProgramEnd(*this);
    FNoticeDisplay = new TNoticeDisplay(*this);
    FormCreate();

    FHandle = vrn::registerWindow(this, this);
    vrn::setMainWindowHandle(FHandle);
}

TFMain::~TFMain()
{
    // After a normal close this is the second call and finds its work done; it matters for a
    // window destroyed without having been closed.
    Teardown();
    // The thread was given pointers to this window's notice fields and its handle, so it has to
    // end before either of them goes.
    EndChkMsgThread();
    // Another window may have registered itself as the main one since; its handle is then left
    // alone.
    if (vrn::mainWindowHandle() == FHandle)
        vrn::setMainWindowHandle(0);
    vrn::unregisterWindow(FHandle);
    // The working window goes with the other child windows.
    FWorking.reset();
    delete SysParamList;
    // The data sets go first, then DSPConn, which was made on SQLConn, and the connection itself
    // last.
    delete CDSBook;
    delete CDSMenu;
    delete CDSList;
    delete DSPConn;
    delete SQLConn;
}

void TFMain::CreateHeader()
{
    PnlHeader = NewPanel(PnlMain, "PnlHeader");
    PnlHeader->setGeometry(0, 0, kDesignSize.width(), kHeaderHeight);
    PnlHeader->SetAlign(alTop);
    // The cursors below count from this size, so the panel gets its geometry first.
    const QSize header = PnlHeader->size();
    const TColor face = ColorMapByName({}).HeaderColor;

    auto *icon = new QLabel(PnlHeader);
    icon->setObjectName(QStringLiteral("ImgHeaderIcon"));
    ImgHeaderIcon = icon;
    LblUser = NewLabel(PnlHeader, "LblUser");
    LblUser->SetAlignment(taLeftJustify);
    // Only the weight is the label's own; the rest follows the window.
    QFont userFont;
    userFont.setBold(true);
    LblUser->setFont(userFont);
    TSideCursor left(alLeft, header);
    left.Place(ImgHeaderIcon, MainPictures::VariantLogoSize(), 7, 10, 4);
    left.Place(LblUser, QSize(120, 30), 7, 8, 8);
    // Sized to its caption from its place.
    LblUser->SetAutoSize(true);

    BtnPgmClose = NewGlyphButton(PnlHeader, "BtnPgmClose", MainPictures::fgClose, face);
    BtnPgmClose->SetOverColor(kCloseOver);
    BtnPgmClose->SetOverColorEnd(kCloseOver);
    BtnPgmClose->SetOverColorFrame(kCloseOver);
    BtnPgmClose->SetDownColor(kCloseDown);
    BtnPgmClose->SetDownColorEnd(kCloseDown);
    BtnPgmClose->SetDownColorFrame(kCloseDown);
    // The button turns red under the mouse and when pressed, so its glyph is swapped for a white
    // one in both states.
    BtnPgmClose->SetGlyphOver(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    BtnPgmClose->SetGlyphDown(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    BtnMaximize = NewGlyphButton(PnlHeader, "BtnMaximize", MainPictures::fgMaximize, face);
    BtnMinimize = NewGlyphButton(PnlHeader, "BtnMinimize", MainPictures::fgMinimize, face);
    BtnLockProgram = NewGlyphButton(PnlHeader, "BtnLockProgram", MainPictures::fgLock, face);
    BtnLockProgram->SetHint(QLatin1String(kHintLockProgram));
    connect(BtnLockProgram, &TLiteButton::OnClick, this, &TFMain::BtnLockProgramClick);
    BtnBookSetting = NewGlyphButton(PnlHeader, "BtnBookSetting", MainPictures::fgBookSetting, face);
    BtnBookSetting->SetHint(QLatin1String(kHintBookSetting));
    BtnAddBookmark = NewGlyphButton(PnlHeader, "BtnAddBookmark", MainPictures::fgAddBookmark, face);
    BtnAddBookmark->SetHint(QLatin1String(kHintAddBookmark));

    EdtSearchPGM = new vrn::TextEdit(PnlHeader);
    EdtSearchPGM->setObjectName(QStringLiteral("EdtSearchPGM"));
    EdtSearchPGM->setText(QStringLiteral("Search Program"));
    // Program names are typed in Korean.
    EdtSearchPGM->setInputMethodEnabled(true);

    PnlCompCD = NewPanel(PnlHeader, "PnlCompCD");
    PnlCompCD->SetParentColor(true);
    LblCompCD = NewLabel(PnlCompCD, "LblCompCD");
    LblCompCD->SetCaption(QLatin1String(kCaptionCompCD));
    LblCompCD->SetAlignment(taLeftJustify);
    EdtCompCD = new vrn::TextEdit(PnlCompCD);
    EdtCompCD->setObjectName(QStringLiteral("EdtCompCD"));
    EdtCompCD->setReadOnly(true);
    EdtCompCD->setCharCase(vrn::CharCase::Upper);
    QAction *chooseCompany = EdtCompCD->addAction(QIcon(QPixmap::fromImage(MainPictures::FrameGlyph(
                                                      MainPictures::fgEllipsis))),
                                                  QLineEdit::TrailingPosition);
    // With the widget context, F1 opens the look-up while this edit has the focus and stays free
    // for the rest of the window.
    chooseCompany->setShortcut(Qt::Key_F1);
    chooseCompany->setShortcutContext(Qt::WidgetShortcut);
    connect(chooseCompany, &QAction::triggered, this, &TFMain::EdtCompCDPropertiesButtonClick);
    LblCompNm = NewLabel(PnlCompCD, "LblCompNm");
    LblCompNm->SetAlignment(taLeftJustify);

    // Placed from the outer edge inwards, so the calls run in the reverse of the reading order:
    // the close button stands at the far right and the company panel nearest the middle.
    TSideCursor right(alRight, header);
    right.Place(BtnPgmClose, QSize(26, 20), 0, 0);
    right.Place(BtnMaximize, QSize(26, 20), 0);
    right.Place(BtnMinimize, QSize(26, 20), 0);
    right.Place(BtnLockProgram, QSize(28, 28), 8, 8, 1);
    right.Place(BtnBookSetting, QSize(28, 28), 8, 1, 1);
    right.Place(BtnAddBookmark, QSize(28, 28), 8, 1, 1);
    right.Place(EdtSearchPGM, QSize(200, 24), 10, 8, 4);
    right.Place(PnlCompCD, QSize(240, 26), 9, 6, 6);

    const QSize company = PnlCompCD->size();
    TSideCursor companyLeft(alLeft, company);
    companyLeft.Place(LblCompCD, QSize(62, 26), 0, 0, 2);
    companyLeft.Place(EdtCompCD, QSize(56, 22), 2, 0, 4);
    // The 124 is what the two controls before it take up: 62 + 2 + 56 + 4.
    LblCompNm->setGeometry(124, 0, company.width() - 124, company.height());
    LblCompNm->SetAlign(alClient);
    // No variant offers the company change here; the login window is where
    // a company is chosen.
    PnlCompCD->hide();
}

void TFMain::CreateMenuPanel()
{
    PnlMenu = NewPanel(PnlMain, "PnlMenu");
    PnlMenu->setGeometry(0, kHeaderHeight, kDesignSize.width(), kMenuHeight);
    PnlMenu->SetBevelEdges(beBottom);
    PnlMenu->SetColorFrame(rgb(0xD2, 0xD2, 0xD2));
    PnlMenu->SetAlign(alClient);
    const QSize menu = PnlMenu->size();
    const TColor face = ColorMapByName({}).MenuColor;

    BtnRmtCtrl = NewCaptionButton(PnlMenu, "BtnRmtCtrl", QStringLiteral("본사원격연결"), face);
    BtnRmtCtrl->setFont(QFont(QStringLiteral("맑은 고딕"), 9));
    connect(BtnRmtCtrl, &TLiteButton::OnClick, this, &TFMain::BtnRmtCtrlClick);
    BtnEnableMemu = NewCaptionButton(PnlMenu, "BtnEnableMemu", QStringLiteral("막힌메뉴 활성화"), face);
    TSideCursor right(alRight, menu);
    right.Place(BtnRmtCtrl, QSize(96, 23), 8, 6, 3);
    right.Place(BtnEnableMemu, QSize(112, 23), 8, 3, 3);

    TBXToolbar = new QMenuBar(PnlMenu);
    TBXToolbar->setObjectName(QStringLiteral("TBXToolbar"));
    AlignControl(TBXToolbar, alClient, QRect(0, 8, menu.width() - 220, menu.height() - 8), QMargins(4, 8, 0, 0));
}

void TFMain::CreateStatusBar()
{
    PnlStatusBar = NewPanel(this, "PnlStatusBar");
    PnlStatusBar->setFixedHeight(kStatusBarHeight);
    // The layout has not run yet, so the bar gets the design width by hand; the places below are
    // counted from it.
    PnlStatusBar->resize(kDesignSize.width(), kStatusBarHeight);
    PnlStatusBar->SetBevelEdges(beTop);
    PnlStatusBar->SetColorFrame(rgb(0xC8, 0xC8, 0xC8));
    PnlStatusBar->SetColor(kStatusBarColor);
    PnlStatusBar->SetColorEnd(kStatusBarColor);
    const QSize bar = PnlStatusBar->size();

    LblVersion = NewLabel(PnlStatusBar, "LblVersion");
    LblVersion->SetCaption(QStringLiteral("Ver 1.0"));
    LblVersion->SetAlignment(taLeftJustify);
    TSideCursor left(alLeft, bar);
    // The edge at the top takes the first pixel row, so the labels start at 1 and are one pixel
    // less high than the bar.
    left.Place(LblVersion, QSize(64, bar.height() - 1), 1, 8);

    LblMenuLocation = NewLabel(PnlStatusBar, "LblMenuLocation");
    LblMenuLocation->SetAlignment(taRightJustify);
    LblMenuLocation->setMinimumWidth(80);
    LblMenuLocation->SetAutoSize(true);
    TSideCursor right(alRight, bar);
    right.Place(LblMenuLocation, QSize(80, bar.height() - 1), 1, 8);

    LblPgmRemark = NewLabel(PnlStatusBar, "LblPgmRemark");
    LblPgmRemark->SetAlignment(taLeftJustify);
    // Fills what the two labels leave free: 8 + 64 = 72 on the left and 80 + 8 = 88 on the right,
    // 160 together.
    AlignControl(LblPgmRemark, alClient, QRect(72, 1, bar.width() - 160, bar.height() - 1), QMargins(0, 1, 0, 0));
}

void TFMain::CreateTabbedArea()
{
    auto *manager = new TMDIManager(this);
    manager->setObjectName(QStringLiteral("MDIManager"));
    manager->setBackground(QColor(0xF3, 0xF3, 0xF3));
    MDIManager = manager;

    // A child of the window that is not in its layout, so it floats over the tab row;
    // PlaceCloseAll puts it back in its corner after a resize.
    PnlCloseAll = NewPanel(this, "PnlCloseAll");
    PnlCloseAll->resize(kCloseAllSize, kCloseAllSize);
    PnlCloseAll->SetBevelEdges(AllBevelEdges);
    PnlCloseAll->SetColor(kCloseAllColor);
    PnlCloseAll->SetColorEnd(kCloseAllColor);
    PnlCloseAll->SetColorFrame(kCloseAllFrame);
    PnlCloseAll->SetBorderWidth(1);
    BtnClose = NewGlyphButton(PnlCloseAll, "BtnClose", MainPictures::fgCloseTab, kCloseAllColor);
    BtnClose->setGeometry(1, 1, kCloseAllSize - 2, kCloseAllSize - 2);
    BtnClose->SetAlign(alClient);
    // Shown once there is a tab to close.
    PnlCloseAll->hide();

    MainPopup = new QMenu(this);
    MainPopup->setObjectName(QStringLiteral("MainPopup"));
    // The closing commands connect to these items.
    MenuClose = MainPopup->addAction(QStringLiteral("Close"));
    MenuClose->setObjectName(QStringLiteral("MenuClose"));
    MenuCloseAllExceptThis = MainPopup->addAction(QStringLiteral("CloseAllExceptThis"));
    MenuCloseAllExceptThis->setObjectName(QStringLiteral("MenuCloseAllExceptThis"));
    MenuCloseAll = MainPopup->addAction(QStringLiteral("CloseAll"));
    MenuCloseAll->setObjectName(QStringLiteral("MenuCloseAll"));
}

void TFMain::CreateData()
{
    SQLConn = new vrn::SqlConnection;
    SQLConn->setConnectionName(QStringLiteral("DataSnapCONNECTION"));
    vrn::NameValueList &params = SQLConn->params();
    params.setValue(QStringLiteral("DriverName"), QStringLiteral("DataSnap"));
    params.setValue(QStringLiteral("DriverUnit"), QStringLiteral("Data.DBXDataSnap"));
    params.setValue(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    params.setValue(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    params.setValue(QStringLiteral("Filters"), QStringLiteral("{}"));
    DSPConn = new vrn::ProviderConnection(SQLConn);
    DSPConn->setServerClassName(QStringLiteral("TServerMethods"));
    // The three data sets are made alike and without a parent, so the destructor has to delete
    // them.
    for (vrn::ClientDataSet **dataSet : {&CDSList, &CDSMenu, &CDSBook}) {
        *dataSet = new vrn::ClientDataSet;
        (*dataSet)->setProviderName(QStringLiteral("DSPProc1"));
    }
    MainImageCollection = MainPictures::CreateImageCollection(this);
    TimerMenu = new QTimer(this);
    TimerMenu->setObjectName(QStringLiteral("TimerMenu"));
    connect(TimerMenu, &QTimer::timeout, this, &TFMain::TimerMenuTimer);
    TimerLogout = new QTimer(this);
    TimerLogout->setObjectName(QStringLiteral("TimerLogout"));
    connect(TimerLogout, &QTimer::timeout, this, &TFMain::TimerLogoutTimer);
    TimerSaleWarning = new QTimer(this);
    TimerSaleWarning->setObjectName(QStringLiteral("TimerSaleWarning"));
    TimerSaleWarning->setSingleShot(true);
    // A coarse timer may be off by five percent, which over an hour is three minutes. It is a
    // single shot because its handler starts it anew when time remains.
    TimerSaleWarning->setTimerType(Qt::PreciseTimer);
    connect(TimerSaleWarning, &QTimer::timeout, this, &TFMain::TimerSaleWarningTimer);
}

void TFMain::FormCreate()
{
    TFormatSettings::SetCurrent(TFormatSettings::ShellFormats());
    // Worked out before the rest, since the server host and the header picture below depend on it.
    FAppNameIdx = AppNameIdxOf(FApplicationTitle);

    vrn::NameValueList &params = SQLConn->params();
    params.setValue(QStringLiteral("HostName"), DefaultServerHost(FAppNameIdx));
    params.setValue(QStringLiteral("Port"), QLatin1String(kDefaultServerPort));

    // The collection holds no picture of the local variant; it runs the POS
    // program, so it shows the POS picture.
    const int picture = FAppNameIdx == kAppVariantERP ? 0 : 1;
    // This cast and the one to TMDIManager below rely on the types that CreateHeader and
    // CreateTabbedArea create; a change there has to be followed here.
    static_cast<QLabel *>(ImgHeaderIcon)
        ->setPixmap(QPixmap::fromImage(
            MainImageCollection->item(picture)->data(Qt::DecorationRole).value<QImage>()));

    setWindowTitle(FApplicationTitle);
    static_cast<TMDIManager *>(MDIManager)->SetMainFormCaption(FApplicationTitle);
    resize(kDesignSize);
    // On a screen of 1920 by 1080 the window lands at 320, 200. Without a screen the area equals
    // the window's size, which puts it at 0, 0.
    const QRect area = screen() ? screen()->geometry() : QRect(QPoint(), kDesignSize);
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);

    PlaceCloseAll();
    SetFaceColors(BtnClose, kCloseAllColor, kCloseAllColor);

    // Made once and kept until the destructor, as the smart date hook and the common library are
    // given this pointer; Teardown empties the list and does not replace it.
    SysParamList = new vrn::NameValueList;
    FTaskPgmList.clear();
    FTaskPgmListEx.clear();
    FLockWindowUpdateCount = 0;

    connect(MDIManager, &QMdiArea::subWindowActivated, this, &TFMain::ActiveFormChange);

    for (TLitePanel *panel : {PnlMain, PnlHeader, PnlMenu})
        SetHeaderColor(panel, QStringLiteral("cmDarkShadow"));
    LblPgmRemark->SetCaption({});
    LblMenuLocation->SetCaption({});

    for (QVariant &slot : FChkThreadData)
        slot = QVariant();
    // Both timers wait for CheckSaleTime, which starts them.
    TimerMenu->stop();
    TimerLogout->stop();
}

// The skin controller: application-wide, so that the login window, dialogs
// and the modules' grids, editors, tab bars and menus share the one look;
// the frames stay the Calyx controls' own, which paint without the style.
// Chosen before any control exists, as the tab bar bases its own style on
// the application's when it is made. Without the skin the default stays.
void TFMain::SelectSkin()
{
    const QString skin = QString::fromLatin1(kSkinName);
    // Setting a style makes Qt polish its widgets again, so a skin that is already in place is not
    // set a second time.
    if (QApplication::style()->name().compare(skin, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(skin);
}

void TFMain::PlaceCloseAll()
{
    // The panel hangs in the tab row: in a window 1280 wide it stands at x 1258, and y is 2 + 82 +
    // 6 = 90. It is raised because the tabbed area is a sibling that could cover it.
    PnlCloseAll->move(width() - 4 - PnlCloseAll->width(), kBorderWidth + kMainHeight + 6);
    PnlCloseAll->raise();
}

void TFMain::Init()
{
    // Common has to exist before the steps below, and the hooks follow at once so that they are in
    // place for the rest of Init.
    BindCommon();
    InstallApplicationHooks();
    SaveConnectionLog();
    TranslateControls();

    // PGMGB comes from the system parameters, while FAppNameIdx below comes from the application
    // title; they are separate tests, and nothing here ties one to the other.
    const bool pos = SysParamList->value(QStringLiteral("PGMGB")) == QLatin1String("P");
    if (pos) {
        QString taskName;
        // The check fills the two program lists before the menu is made and the first module is
        // loaded. A pending task is reported but does not stop the start. The data set can be
        // closed afterwards, as the answer has been copied out of it.
        if (CheckTaskControl(&taskName))
            ShowTaskBlockedMessage(taskName);
        CDSList->close();
        if (SysParamList->value(QStringLiteral("RFIDYN")) == QLatin1String("Y"))
            CreateRfidSettingsFile();
    }

    CreateMainMenu();

    if (FAppNameIdx == kAppVariantPOS) {
        PnlStatusBar->setFixedHeight(kPosStatusBarHeight);
        LblPgmRemark->hide();
        AddQuickButtons();
    }

    LoadLib(QStringLiteral("SY01010"), 0, QString(), false, false, true);
    PrepareCompanyPanel();
    SetCommandButtonFonts();
    FFrame->BtnMaximizeClick();
    StartChkMsgThread();

    if (pos)
        CheckSaleTime();
    // Started last, so the idle time does not run while Init is still at work.
    StartIdleLock();
}

void TFMain::BindCommon()
{
    // A second call keeps the library that is already bound.
    if (Common)
        return;
    auto library = std::make_unique<vrn::DynamicLibrary>();
    TCreateCommon createCommon = nullptr;
    // A library that cannot be loaded and one without the export end alike: createCommon stays
    // null, the user gets the message and Abort leaves Init.
    try {
        library->load(FPaths.LibPath + QLatin1String(kCommonLibrary));
        createCommon = reinterpret_cast<TCreateCommon>(library->resolve(kCreateCommonExport));
    } catch (const vrn::Exception &) {
    }
    if (!createCommon) {
        vrn::showMessageBox(QStringLiteral("Common.dll이 없습니다."), QStringLiteral("Application Error"),
                            vrn::MsgIcon::Error);
        throw vrn::Abort();
    }
    ICommon *common = nullptr;
    createCommon(&common, qobject_cast<QApplication *>(QCoreApplication::instance()), SysParamList, DSPConn);
    // The library has to stay loaded for as long as Common lives, because Common's code is in it,
    // so the member takes it over from the local pointer.
    FCommonHandle = std::move(library);
    Common = common;
}

void TFMain::InstallApplicationHooks()
{
    if (vrn::Application *application = vrn::Application::instance()) {
        // The handlers capture this, and the first reads Common and SQLConn when an error arrives,
        // not now. Teardown therefore takes them off before Common is deleted.
        application->setExceptionHandler([this](QObject *sender, const std::exception &error) {
            AppException(sender, error, Common, SQLConn);
        });
        application->setModalHooks([this] { AppModalBegin(); }, [this] { AppModalEnd(); });
        FHooksInstalled = true;
    }
    InstallSmartDateHook();
}

void TFMain::RemoveApplicationHooks()
{
    disconnect(MDIManager, &QMdiArea::subWindowActivated, this, &TFMain::ActiveFormChange);
    // The hook reads this window's system parameters.
    if (std::exchange(FSmartDateInstalled, false))
        vrn::DateEdit::setSmartTextToDateFunc({});
    // exchange clears the flag while testing it, so a second call skips what has already been
    // undone.
    if (!std::exchange(FHooksInstalled, false))
        return;
    if (vrn::Application *application = vrn::Application::instance()) {
        application->setExceptionHandler({});
        application->setModalHooks({}, {});
    }
}

void TFMain::SaveConnectionLog()
{
    // The list may still hold the values of an earlier call, so it is cleared before it is filled.
    // COMPCD goes in as P_COMPCD, and the pattern below gives PKG_FMain.PROC_SAVE_CONLOG.
    vrn::NameValueList *params = Common->Params();
    params->clear();
    for (const char *name : {"COMPCD", "PGMGB", "USERID", "USERIP"})
        params->setValue(QStringLiteral("P_") + QLatin1String(name), SysParamList->value(QLatin1String(name)));
    Common->RunProc(QStringLiteral("PKG_%1.PROC_SAVE_CONLOG").arg(QLatin1String(kWindowName)), params->commaText());
}

void TFMain::TranslateControls()
{
    SetPopupMenuCaption(MainPopup);
    BtnAddBookmark->SetHint(Common->GetText(QLatin1String(kHintAddBookmark)));
    BtnBookSetting->SetHint(Common->GetText(QLatin1String(kHintBookSetting)));
    BtnLockProgram->SetHint(Common->GetText(QLatin1String(kHintLockProgram)));
}

bool TFMain::CheckTaskControl(QString *taskName)
{
    vrn::NameValueList *params = Common->Params();
    params->clear();
    params->setValue(QStringLiteral("P_COMPCD"), SysParamList->value(QStringLiteral("COMPCD")));
    params->setValue(QStringLiteral("P_SHOPCD"), SysParamList->value(QStringLiteral("SHOPCD")));
    const QString output =
        Common->OpenProcToDataSet(CDSList, QStringLiteral("PKG_FMAIN.PROC_OPEN_CHKTASKCONTROL"), params->commaText());
    // The answer is read from the output text and from CDSList together, so the data set must
    // still be open here.
    const TTaskControl control = TTaskControl::Read(output, *CDSList);
    FTaskPgmListEx = control.AllowedAlways;
    FTaskPgmList = control.AllowedPending;
    if (taskName)
        *taskName = control.TaskName;
    return control.Pending;
}

void TFMain::ShowTaskBlockedMessage(const QString &taskName)
{
    // Both marks are filled in one call, so a "%2" inside the translated text would not be taken
    // for a mark.
    Common->ShowMsg(QStringLiteral("%1\r\r%2").arg(Common->GetText(QStringLiteral("MSG_C35")), taskName), 3,
                    QString());
}

void TFMain::PrepareCompanyPanel()
{
    Common->PrepareControls(PnlCompCD, false, true);
    // Set after PrepareControls, so these colours and texts stand whatever it did to the controls.
    LblCompCD->SetFontColor(clBlack);
    LblCompNm->SetFontColor(clBlack);
    LblCompCD->SetCaption(Common->GetText(QLatin1String(kCaptionCompCD)));
    EdtCompCD->setFrame(false);
    EdtCompCD->setText(SysParamList->value(QStringLiteral("COMPCD")));
    LblCompNm->SetCaption(SysParamList->value(QStringLiteral("COMPNM")));
    PnlCompCD->hide();
}

void TFMain::SetCommandButtonFonts()
{
    SetBoldBlack(BtnRmtCtrl);
    if (FAppNameIdx == kAppVariantPOS)
        SetBoldBlack(BtnEnableMemu);
    else
        BtnEnableMemu->hide();
}

void TFMain::CheckSaleTime()
{
    vrn::NameValueList *params = Common->Params();
    params->clear();
    for (const char *name : {"COMPCD", "SHOPCD", "LOGINDT"})
        params->setValue(QStringLiteral("P_") + QLatin1String(name), SysParamList->value(QLatin1String(name)));
    Common->OpenProcToDataSet(CDSList, QStringLiteral("PKG_%1.PROC_CHKSALEDATETIME").arg(QLatin1String(kWindowName)),
                              params->commaText());
    CDSList->first();
    FLeftSecond = SaleLeftSecond(CDSList->value(0).toLongLong());
    FStartTick = TickSource();
    TimerLogout->start(kTimerLogoutInterval);
    TimerMenu->start(kTimerMenuInterval);
    StartSaleWarning();
}

void TFMain::StartSaleWarning()
{
    const qint64 delay = SaleWarningDelay(FLeftSecond, FStartTick, TickSource(), kSaleWarningSeconds);
    // A negative delay means that no warning is to be waited for. A delay of 0 still starts the
    // timer, which then fires as soon as the event loop runs.
    if (delay < 0)
        return;
    // A longer wait than a timer holds is taken in steps; the tick decides.
    TimerSaleWarning->start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

void TFMain::TimerSaleWarningTimer()
{
    const qint64 delay = SaleWarningDelay(FLeftSecond, FStartTick, TickSource(), kSaleWarningSeconds);
    if (delay != 0) {
        if (delay > 0)
            StartSaleWarning();
        return;
    }
    {
        FInSaleWarning = true;
        const auto done = qScopeGuard([this] { FInSaleWarning = false; });
        // The program ends at the first check after the time is up, up to a
        // check interval later; the user is told that moment.
        const qint64 endDelay = SaleEndDelay(FLeftSecond, FStartTick, TickSource(), kTimerLogoutInterval);
        const QString closing = QDateTime::currentDateTime().addMSecs(endDelay).toString(QStringLiteral("HH:mm"));
        Common->ShowMsg(Common->GetText(QLatin1String(kMsgSaleTimeEnding)).replace(QLatin1String("%s"), closing), 3,
                        QString());
    }
    if (FCloseDeferred && !FLock) {
        FCloseDeferred = false;
        close();
    }
}

void TFMain::BtnLockProgramClick()
{
    if (FLock)
        return;
    if (FIdleLock)
        FIdleLock->Pause();
    // Every window of the program is hidden behind the lock, not made
    // transparent: without a compositor a transparent window still shows.
    std::unique_ptr<THiddenWindows> hidden;
    const auto unlocked = qScopeGuard([this, &hidden] {
        delete std::exchange(FLock, nullptr);
        hidden.reset();
        if (FIdleLock)
            FIdleLock->Restart();
    });
    FLock = new TFLock(this, Common, FUnlockSecret);
    Common->PrepareControls(FLock, false, true);
    hidden = std::make_unique<THiddenWindows>(FLock);
    vrn::runModal(FLock);
    // Still hidden, so nothing of the work shows as the program ends; a tab
    // that refuses to close brings the work back.
    if (std::exchange(FCloseDeferred, false) && close())
        hidden->Release();
}

void TFMain::StartIdleLock()
{
    delete std::exchange(FIdleLock, nullptr);
    // A missing key, 0 or a negative number leaves the window without an idle lock.
    const int minutes = vrn::IniFile(FPaths.AppPath + QStringLiteral("Config.ini"))
                            .readInteger(QStringLiteral("Set"), QStringLiteral("IdleLockMinutes"), 0);
    if (minutes > 0)
        FIdleLock = new TIdleLock(minutes, [this] { IdleLockTimeout(); }, this);
}

void TFMain::IdleLockTimeout()
{
    // A dialog that is open stays in front of its work; the lock waits for
    // the next spell without input.
    if (FLock || QApplication::activeModalWidget() || !isVisible()) {
        FIdleLock->Restart();
        return;
    }
    BtnLockProgramClick();
}

void TFMain::LoadLib(const QString &DLLName, int ParamInt, const QString &ParamStr, bool CalledByUser, bool Modal,
                     bool ToolbarVisible)
{
    FLoader->LoadLib(DLLName, ParamInt, ParamStr, CalledByUser, Modal, ToolbarVisible);
}

void TFMain::SetHeaderColor(TLitePanel *APanel, const QString &AColorMapsName)
{
    const TColorMap &map = ColorMapByName(AColorMapsName);
    // The menu panel is recognised by its object name, so renaming it would give it the header's
    // shade, E8 in place of EF.
    const TColor color = APanel->objectName() == QLatin1String("PnlMenu") ? map.MenuColor : map.HeaderColor;
    APanel->SetColor(color);
    APanel->SetColorEnd(color);
    APanel->SetFontColor(map.FontColor);
}

void TFMain::SetPopupMenuCaption(QMenu *AMenu)
{
    // The lambda gets itself as its last argument, since it cannot name itself while it is being
    // defined, and so walks down into the submenus. An item's present text is the key of its
    // translation, so a second run would look up the already translated words.
    const auto translate = [this](const QMenu *menu, bool firstLevel, const auto &self) -> void {
        for (QAction *item : menu->actions()) {
            const bool separator = item->isSeparator() || item->text() == QLatin1String("-");
            if (separator && !firstLevel)
                continue;
            // A separator of the toolkit has no caption to translate.
            if (!item->text().isEmpty())
                item->setText(Common->GetText(item->text()));
            if (const QMenu *submenu = item->menu())
                self(submenu, false, self);
        }
    };
    translate(AMenu, true, translate);
}

void TFMain::LockClientWindowUpdate()
{
    // Calls nest: the first lock turns painting off and the last unlock turns it on again. After
    // two locks the first unlock leaves the count at 1 and the area still does not paint. A lock
    // therefore needs exactly one matching unlock.
    if (FLockWindowUpdateCount == 0)
        MDIManager->setUpdatesEnabled(false);
    ++FLockWindowUpdateCount;
}

void TFMain::UnlockClientWindowUpdate()
{
    --FLockWindowUpdateCount;
    if (FLockWindowUpdateCount != 0)
        return;
    MDIManager->setUpdatesEnabled(true);
    MDIManager->update();
    // Asks the widgets below the area for a repaint as well, since what changed in them meanwhile
    // was not painted.
    for (QWidget *child : MDIManager->findChildren<QWidget *>())
        child->update();
}

TFWorking *TFMain::WorkingWindow() const
{
    return FWorking->Window();
}

vrn::LResult TFMain::handleWindowMessage(quint32 message, vrn::WParam wParam, vrn::LParam lParam)
{
    // A module may be the sender, with its code below this call.
    const std::vector<TModuleCall> hold = FModuleMessages->HoldModules();
    switch (message) {
    case ShellMessage::Working:
        return FWorking->Request(wParam, lParam);
    default:
        break;
    }
    vrn::LResult result = 0;
    if (!FNoticeDisplay->Handle(message, wParam, lParam, &result))
        FModuleMessages->Handle(message, wParam, lParam, &result);
    return result;
}

void TFMain::AppModalBegin()
{
    const vrn::Application *application = vrn::Application::instance();
    if (application && application->modalLevel() > 0)
        vrn::sendMessage(FHandle, ShellMessage::Working, WorkingRequest::Hide, 0);
}

void TFMain::AppModalEnd()
{
    // Dialogs may nest: when an inner one ends, the level is still 1 and the working window stays
    // hidden; at 0 it is asked to show again.
    const vrn::Application *application = vrn::Application::instance();
    if (application && application->modalLevel() == 0)
        vrn::sendMessage(FHandle, ShellMessage::Working, WorkingRequest::ShowAgain, 0);
}

void TFMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag lets the setup below run at the first showing and not at later ones.
    if (FIsLogin)
        return;
    FIsLogin = true;
    SetClientHook();
}

// The tabbed area never shows scroll bars or a sunken edge: its children
// fill it as tabs.
void TFMain::SetClientHook()
{
    MDIManager->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MDIManager->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MDIManager->setFrameShape(QFrame::NoFrame);
}

// Every child window is asked first, as the platform asks MDI children; one
// that refuses keeps the main window open. Then the window always closes.
void TFMain::closeEvent(QCloseEvent *event)
{
    // Code of a module or of Common.dll still on the stack would return into
    // an unloaded library: the window ends once the nested loops have unwound.
    if (FInSaleWarning || FProgramEnd->MustWait()) {
        event->ignore();
        FCloseDeferred = true;
        FProgramEnd->Defer();
        return;
    }
    MDIManager->closeAllSubWindows();
    if (!MDIManager->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    Teardown();
    event->accept();
}

void TFMain::Teardown()
{
    // Has to read the parameters before they are cleared below. On a second run the list is empty,
    // so the reader is not touched again.
    if (SysParamList->value(QStringLiteral("PGMGB")) == QLatin1String("P")
        && SysParamList->value(QStringLiteral("RFIDYN")) == QLatin1String("Y"))
        StopRfidReader();

    // Needs the open connection and the COMPCD, LANGCD and USERID parameters, hence its place
    // ahead of the clearing and the closing.
    signOut(*SQLConn, *SysParamList);
    CDSMenu->close();
    SysParamList->clear();
    FTaskPgmList.clear();
    FTaskPgmListEx.clear();

    // The error handler, the idle lock and the sale warning all lead to Common, so they are taken
    // away before it is deleted.
    RemoveApplicationHooks();
    delete std::exchange(FIdleLock, nullptr);
    TimerSaleWarning->stop();

    // The object's destructor is code of the library, so the deletion has to come before the
    // unload; exchange leaves null behind for a second run.
    delete std::exchange(Common, nullptr);

    // An error while closing the connection is swallowed, so that the library below is still
    // unloaded.
    try {
        if (SQLConn->connected())
            SQLConn->close();
    } catch (const std::exception &) {
    }
    if (FCommonHandle) {
        FCommonHandle->unload();
        FCommonHandle.reset();
    }
}

void TFMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceCloseAll();
}

void TFMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(ToQColor(kFrameOuter));
    // A rectangle drawn with a one pixel pen reaches one pixel past its size, so it is shrunk: at
    // width 1280 the right line falls on x 1279. The layout's margin of 2 keeps the controls off
    // the frame.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFMain::InstallSmartDateHook()
{
    vrn::NameValueList *params = SysParamList;
    // The hook keeps the list's pointer and looks LOGINDT up at each call, so a later change of
    // that value takes effect without a new hook.
    vrn::DateEdit::setSmartTextToDateFunc([params](const QString &Text, QDate &Date) {
        return ParseSmartDate(Text, Date, params->value(QStringLiteral("LOGINDT")));
    });
    FSmartDateInstalled = true;
}

void TFMain::CreateRfidSettingsFile()
{
    ::CreateRfidSettingsFile(SysParamList->value(QStringLiteral("APPPATH")));
}

void TFMain::CreateMainMenu()
{
    FMainMenu->CreateMainMenu();
}

void TFMain::AddQuickButtons()
{
    FMainMenu->AddQuickButtons();
}

void TFMain::StartChkMsgThread()
{
    const vrn::NameValueList &sys = *SysParamList;
    auto thread = std::make_unique<TChkMsgThread>(sys.value(QStringLiteral("SERVERHOST")),
                                                  sys.value(QStringLiteral("SERVERPORT")));
    thread->SetCompCD(sys.value(QStringLiteral("COMPCD")));
    thread->SetLangCD(sys.value(QStringLiteral("LANGCD")));
    thread->SetUserID(sys.value(QStringLiteral("USERID")));
    thread->SetUserGB(sys.value(QStringLiteral("USERGB")));
    thread->SetShopCD(sys.value(QStringLiteral("SHOPCD")));
    const int interval = vrn::IniFile(FPaths.AppPath + QStringLiteral("Config.ini"))
                             .readInteger(QStringLiteral("Set"), QStringLiteral("ChkMsgInterval"), 0);
    thread->SetInterval(NoticeRules::CheckInterval(interval));
    // The sign-in's session and transport go with the thread's connection;
    // its short time-outs let a check against a lost server fail soon.
    vrn::SqlConnection &conn = *thread->Connection();
    conn.setSessionToken(SQLConn->sessionToken());
    for (const char *name : {"TLS", "CAFile"}) {
        const QString value = SQLConn->params().value(QLatin1String(name));
        if (!value.isEmpty())
            conn.params().setValue(QLatin1String(name), value);
    }
    conn.params().setValue(QStringLiteral("ConnectTimeout"), QString::number(kChkMsgConnectTimeout));
    conn.params().setValue(QStringLiteral("ReadTimeout"), QString::number(kChkMsgReadTimeout));
    thread->SetNoticeSlots({&FChkLock, &FChkUnreadCnt, &FChkNewTrdCnt, &FChkThreadData});
    thread->SetNotifyWindow(FHandle);
    FChkMsgThread = thread.release();
    FChkMsgThread->start();
}

void TFMain::EndChkMsgThread()
{
    if (!FChkMsgThread)
        return;
    TChkMsgThread *thread = std::exchange(FChkMsgThread, nullptr);
    // A thread that has not ended in time touches nothing of this window
    // any more; it is left to the end of the process rather than hold the
    // closing up.
    if (thread->TerminateThread())
        delete thread;
}

void TFMain::StopRfidReader()
{
    // Closing the program never fails because of the reader.
    try {
        StopRfidReading();
    } catch (const std::exception &) {
    }
    // The two steps have a block each, so ending the service is still tried when pressing its
    // button failed.
    try {
        KillRfidService();
    } catch (const std::exception &) {
    }
}

void TFMain::BtnRmtCtrlClick()
{
    OpenRemoteSupport(SysParamList->value(QStringLiteral("REMOTEURL")));
}

void TFMain::TimerLogoutTimer()
{
    if (!SaleTimeOver(FLeftSecond, FStartTick, TickSource()))
        return;
    // Closing under a modal loop of this window would free it while the
    // loop still runs on its stack: the lock and the warning end first, and
    // the code that opened them closes the window.
    if (FLock || FInSaleWarning) {
        // Set before the dialogs are closed, because the code waiting behind them looks at it as
        // soon as its modal loop ends.
        FCloseDeferred = true;
        // The lock refuses an ordinary close, so it is left out here and ended by Release. A
        // message open on top of it, such as the one for a wrong password, is closed first.
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != FLock)
            modal->close();
        if (FLock)
            FLock->Release();
        return;
    }
    close();
}

void TFMain::TimerMenuTimer()
{
    // Runs the loader's handler with a null sender, as no button was pressed.
    FLoader->BtnEnableMemuClick(nullptr);
}

void TFMain::ActiveFormChange()
{
    FLoader->ActiveFormChange();
}

void TFMain::EdtCompCDPropertiesButtonClick()
{
    const QString previous = EdtCompCD->text();
    // The look-up writes the chosen code into the edit and the name into
    // LblCompNm.
    Common->ShowLookup(EdtCompCD, QStringLiteral("LblCompNm"), QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"),
                       QStringLiteral("P_COMPCD"), 0, QStringLiteral("COMPCD,COMPNM"), 2, 0, 0, 0);
    // The same code again, or a look-up left without a choice, changes nothing and keeps the open
    // tabs.
    if (EdtCompCD->text() == previous)
        return;
    // The tabs are closed while the old company still stands in the system parameters.
    FLoader->MenuCloseAllClick(MenuCloseAll);
    // The server keeps a session to the company it was signed in for and may
    // refuse another; the shell then goes on with the session's company and
    // its menu, which a refused rebuild leaves as it was.
    const QString previousCompCD = SysParamList->value(QStringLiteral("COMPCD"));
    const QString previousCompNm = SysParamList->value(QStringLiteral("COMPNM"));
    // Runs if a step before dismiss throws, such as the rebuilding of the menu: the two
    // parameters, the edit and the label then go back to the old company together.
    auto restore = qScopeGuard([&] {
        Common->SetSysParam(QStringLiteral("COMPCD"), previousCompCD);
        Common->SetSysParam(QStringLiteral("COMPNM"), previousCompNm);
        EdtCompCD->setText(previousCompCD);
        LblCompNm->SetCaption(previousCompNm);
    });
    Common->SetSysParam(QStringLiteral("COMPCD"), EdtCompCD->text());
    Common->SetSysParam(QStringLiteral("COMPNM"), LblCompNm->Caption());
    CreateMainMenu();
    restore.dismiss();
    // Comes after dismiss, so an error in loading this module no longer takes the change of
    // company back.
    LoadLib(QStringLiteral("SY01010"), 0, QString(), false, false, true);
}

/*
 * Runs the sign-in, from the login window's controls to the start of the main window. The
 * constructor builds the controls, and FormCreate fills them from the stored settings, sets up the
 * main window's connection and loads the company list. BtnLoginClick checks the user on the
 * server, fills the system parameters, updates the program files, initialises the main window and
 * accepts. OpenServerData loads server rows into the shared CDSList, so a step must take what it
 * needs before the next load. PnlLogin is disabled while an attempt runs, and the other handlers
 * test that state.
 */
#include "ULogin.h"

#include "ImageBox.h"
#include "SignInPictures.h"
#include "SignInRules.h"
#include "UChgPass.h"
#include "UEnvSetting.h"

#include "AppPaths.h"
#include "ConfigIni.h"
#include "SysParams.h"
#include "UMain.h"
#include "UServerMethodsClient.h"
#include "UShellMessages.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"

#include "ClientDataSet.h"
#include "ConnectionUse.h"
#include "DateEdit.h"
#include "Desktop.h"
#include "Exception.h"
#include "Files.h"
#include "ImageComboBox.h"
#include "MessageBox.h"
#include "ModalRun.h"
#include "NameValueList.h"
#include "ProgressBar.h"
#include "SqlConnection.h"
#include "TextEdit.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>

#include <future>
#include <memory>

using namespace LiteUtils;

namespace {

constexpr int ClientWidth = 480;
constexpr int ClientHeight = 320;
// The window colour shows as a frame of this width around the controls.
constexpr int BorderWidth = 1;
constexpr int ContentWidth = ClientWidth - 2 * BorderWidth;
constexpr int ContentHeight = ClientHeight - 2 * BorderWidth;
constexpr int HeaderHeight = 28;
constexpr int StatusBarHeight = 27;

constexpr TColor WindowColor = 0xE8E8E8;
constexpr TColor LoginGray = 0x6A6A6A;

const QString CaptionLogin = QStringLiteral("Login");
const QString CaptionAppError = QStringLiteral("Application Error");

// The cursor shown while a message or a dialog waits for the user, above
// the hourglass of the sign-in.
class TNormalCursor
{
public:
    // Override cursors form a stack: this pushes the arrow and the destructor takes off just that
    // one, so the hourglass below it returns.
    TNormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~TNormalCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would take off a second cursor that was not its own.
    TNormalCursor(const TNormalCursor &) = delete;
    TNormalCursor &operator=(const TNormalCursor &) = delete;
};

void ShowLoginMessage(QWidget *parent, const QString &text, const QString &caption,
                      vrn::MsgIcon icon)
{
    TNormalCursor cursor;
    vrn::showMessageBox(text, caption, icon, vrn::MsgButtons::Ok, parent);
}

vrn::TextEdit *NewEntryEdit(QWidget *parent, const QRect &bounds, const QFont &font)
{
    auto *edit = new vrn::TextEdit(parent);
    edit->setGeometry(bounds);
    edit->setFont(font);
    edit->setMaxLength(16);
    edit->setInputMethodEnabled(false);
    edit->setCentred(true);
    return edit;
}

// Every column of the current row under its name, as text.
TNameValuePairs CurrentRowPairs(const vrn::ClientDataSet &data)
{
    TNameValuePairs pairs;
    for (const vrn::FieldDef &field : data.fields())
        pairs.append({field.name, data.text(field.name)});
    return pairs;
}

} // namespace

TFLogin::TFLogin(TFMain *mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , FMain(mainWindow)
{
    // The controls are made in the main window's font, so that none is laid
    // out in another one first.
    setFont(FMain->font());
    CreateControls();
    FormCreate();
}

TFLogin::~TFLogin() = default;

void TFLogin::CreateControls()
{
    setWindowTitle(CaptionLogin);
    setFixedSize(ClientWidth, ClientHeight);

    PnlHeader = new TLitePanel(this);
    PnlHeader->setObjectName(QStringLiteral("PnlHeader"));
    PnlHeader->setGeometry(BorderWidth, BorderWidth, ContentWidth, HeaderHeight);
    PnlHeader->SetCaption(CaptionLogin);
    PnlHeader->SetBevelEdges(beBottom);
    PnlHeader->SetColorFrame(0xD0D0D0);
    QFont headerFont;
    headerFont.setBold(true);
    PnlHeader->setFont(headerFont);
    // The window has no title bar; eventFilter turns a press on the header or its icon into a
    // window move.
    PnlHeader->installEventFilter(this);

    ImgHeaderIcon = new TImageBox(PnlHeader);
    ImgHeaderIcon->setGeometry(0, 0, 32, HeaderHeight);
    ImgHeaderIcon->SetPicture(SignInPictures::HeaderIcon());
    ImgHeaderIcon->installEventFilter(this);

    const QColor glyphColor(0x5B, 0x58, 0x59);
    BtnClose = new TLiteButton(PnlHeader);
    BtnClose->setGeometry(ContentWidth - 32, 2, 32, 24);
    BtnSetting = new TLiteButton(PnlHeader);
    BtnSetting->setGeometry(ContentWidth - 32 - 24, 2, 24, 24);
    for (TLiteButton *button : {BtnSetting, BtnClose}) {
        button->SetTransparent(TLiteButton::tmNotFocused);
        button->SetFrameVisible(TLiteButton::lfvNone);
        button->SetGlyphAlign(blGlyphCenter);
        button->SetOverColor(0xD0D0D0);
        button->SetOverColorEnd(0xD0D0D0);
        button->SetDownColor(0xBDBDBD);
        button->SetDownColorEnd(0xBDBDBD);
    }
    BtnSetting->SetGlyph(SignInPictures::GearGlyph(16, glyphColor));
    BtnSetting->SetHint(QStringLiteral("Setting"));
    BtnClose->SetGlyph(SignInPictures::CloseGlyph(16, glyphColor));
    BtnClose->SetHint(QStringLiteral("Close"));
    connect(BtnSetting, &TLiteButton::OnClick, this, [this] { BtnSettingClick(); });
    connect(BtnClose, &TLiteButton::OnClick, this, [this] { BtnCloseClick(); });

    PnlLogin = new TLitePanel(this);
    PnlLogin->setObjectName(QStringLiteral("PnlLogin"));
    PnlLogin->setGeometry(BorderWidth, BorderWidth + HeaderHeight, ContentWidth,
                          ContentHeight - HeaderHeight);
    PnlLogin->SetColor(WindowColor);
    PnlLogin->SetColorEnd(WindowColor);
    PnlLogin->SetShowCaption(false);
    PnlLogin->SetBevelEdges(TBevelEdges());

    // The controls below sit on PnlLogin; their positions are PnlLogin's.
    LoginImage = new TImageBox(PnlLogin);
    // Made first on the panel, so the controls made after it lie on top of the picture. The
    // picture is 2 pixels wider than the panel, which cuts its right edge.
    LoginImage->setGeometry(0, 0, 480, 265);

    LblTestPgm = new TLiteLabel(PnlLogin);
    LblTestPgm->setGeometry(0, 4, ContentWidth, 22);
    LblTestPgm->SetTransparent(true);
    LblTestPgm->SetBevelEdges(TBevelEdges());
    LblTestPgm->SetAlignment(taCenter);
    LblTestPgm->SetFontColor(clRed);
    QFont testFont(QStringLiteral("Tahoma"));
    testFont.setPixelSize(16);
    testFont.setBold(true);
    LblTestPgm->setFont(testFont);
    LblTestPgm->hide();

    QFont entryFont = font();
    entryFont.setPointSize(12);

    CmbCompCD = new vrn::ImageComboBox(PnlLogin);
    CmbCompCD->setGeometry(133, 75, 200, 37);
    CmbCompCD->setFont(entryFont);
    CmbCompCD->setEnabled(false);

    EdtLoginDT = new vrn::DateEdit(PnlLogin);
    // The same place as the company box, since FormCreate shows one of the two, by variant.
    EdtLoginDT->setGeometry(CmbCompCD->geometry());
    EdtLoginDT->setFont(entryFont);
    EdtLoginDT->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtLoginDT->setAlignment(Qt::AlignCenter);

    EdtUserID = NewEntryEdit(PnlLogin, {133, 121, 200, 37}, entryFont);
    EdtUserID->setCharCase(vrn::CharCase::Upper);
    EdtPassword = NewEntryEdit(PnlLogin, {133, 166, 200, 37}, entryFont);
    EdtPassword->setPasswordEcho(true);
    // Enter is handled in one place for both edits; EdtUserIDKeyPress tells them apart by the
    // sender.
    for (vrn::TextEdit *edit : {EdtUserID, EdtPassword})
        edit->setOnKeyPress([this](QObject *sender, QChar &key) { EdtUserIDKeyPress(sender, key); });
    // Enter in the user ID moves on by this order too, through focusNextChild().
    setTabOrder(EdtLoginDT, EdtUserID);
    setTabOrder(EdtUserID, EdtPassword);

    BtnLogin = new TLiteButton(PnlLogin);
    BtnLogin->setGeometry(347, 74, 101, 130);
    BtnLogin->SetCaption(QStringLiteral("LOGIN"));
    QFont loginFont(QStringLiteral("Arial"));
    loginFont.setPixelSize(16);
    loginFont.setBold(true);
    BtnLogin->setFont(loginFont);
    for (int index = TLiteButton::ciColor; index <= TLiteButton::ciDisabledColorFrame; ++index)
        BtnLogin->SetColor(index, LoginGray);
    BtnLogin->SetFontColor(clWhite);
    BtnLogin->SetFontDownColor(clWhite);
    BtnLogin->SetFontOverColor(clWhite);
    connect(BtnLogin, &TLiteButton::OnClick, this, [this] { BtnLoginClick(); });

    BtnSave = new TLiteButton(PnlLogin);
    BtnSave->setGeometry(131, 219, 28, 28);
    // A group of its own that may be all up makes the button a switch: it stays down after one
    // click and up after the next.
    BtnSave->SetGroupIndex(1);
    BtnSave->SetAllowAllUp(true);
    BtnSave->SetTransparent(TLiteButton::tmAlways);
    BtnSave->SetFrameVisible(TLiteButton::lfvNone);
    BtnSave->SetGlyphAlign(blGlyphCenter);
    BtnSave->SetGlyph(SignInPictures::CheckBoxGlyph(false, true));
    BtnSave->SetGlyphDown(SignInPictures::CheckBoxGlyph(true, true));
    BtnSave->SetGlyphDisabled(SignInPictures::CheckBoxGlyph(false, false));
    connect(BtnSave, &TLiteButton::OnClick, this, [this] { BtnSaveClick(); });

    LblSaveID = new TLiteLabel(PnlLogin);
    LblSaveID->setGeometry(160, 219, 120, 28);
    LblSaveID->SetCaption(QStringLiteral("Save ID"));
    LblSaveID->SetTransparent(true);
    LblSaveID->SetBevelEdges(TBevelEdges());
    QFont saveFont(QStringLiteral("Arial"));
    saveFont.setPixelSize(12);
    LblSaveID->setFont(saveFont);
    LblSaveID->SetAlignment(taLeftJustify);
    LblSaveID->SetFontColor(0x66554A);
    // A press on the caption switches BtnSave, as the label of a check box does; see eventFilter.
    LblSaveID->installEventFilter(this);

    PnlStatusBar = new TLitePanel(this);
    // Lies over the bottom of PnlLogin, not below it: its top is 1 + 318 - 27 = 292, and both end
    // at 319. Made after PnlLogin, so it is on top when shown.
    PnlStatusBar->setGeometry(BorderWidth, BorderWidth + ContentHeight - StatusBarHeight, ContentWidth,
                              StatusBarHeight);
    PnlStatusBar->SetColor(WindowColor);
    PnlStatusBar->SetColorEnd(WindowColor);
    PnlStatusBar->SetShowCaption(false);
    PnlStatusBar->SetBevelEdges(beTop);
    PnlStatusBar->SetColorFrame(0xD0D0D0);
    LblDownloadFile = new TLiteLabel(PnlStatusBar);
    LblDownloadFile->setGeometry(8, 0, 110, StatusBarHeight);
    LblDownloadFile->SetCaption(QStringLiteral("Download File"));
    LblDownloadFile->SetAlignment(taLeftJustify);
    LblDownloadFile->SetBevelEdges(TBevelEdges());
    ProgressBar = new vrn::ProgressBar(PnlStatusBar);
    ProgressBar->setGeometry(120, 6, ContentWidth - 128, 15);
    ProgressBar->setTextVisible(false);
    PnlStatusBar->hide();
}

void TFLogin::FormCreate()
{
    const int variant = FMain->FAppNameIdx;
    // The hidden main window is itself centred on the screen.
    move(SignInRules::CentredOn(FMain->geometry(), size()));

    EdtUserID->clear();
    EdtPassword->clear();

    FMain->LblVersion->SetCaption(SignInRules::VersionCaption(variant));

    LoginImage->SetPicture(SignInPictures::LoginPicture(variant));
    CmbCompCD->setButtonVisible(false);
    BtnSave->show();

    const bool pos = variant == SignInRules::AppPos;
    if (pos) {
        EdtLoginDT->setDate(QDate::currentDate());
        EdtLoginDT->move(CmbCompCD->pos());
    }
    CmbCompCD->setVisible(!pos);
    EdtLoginDT->setVisible(pos);

    const TConfigSettings config = TConfigIni(FMain->Paths().AppPath).Read();
    FCompCD = config.CompCD;
    FLangCD = config.LangCD;
    if (config.SaveUserID) {
        EdtUserID->setText(config.SavedUserID);
        // SetDown is followed by a direct call of BtnSaveClick, to bring the disabled glyph in
        // line with the new state.
        BtnSave->SetDown(true);
        BtnSaveClick();
        // Read once by showEvent: with the user ID filled in, typing starts at the password.
        FFocusPassword = true;
    }
    FMain->FDownloadYN = config.Download;
    FHeaderColor = config.HeaderColor;
    for (TLitePanel *panel : {PnlHeader, FMain->PnlMenu, FMain->PnlMain, FMain->PnlHeader})
        FMain->SetHeaderColor(panel, FHeaderColor);
    for (QWidget *window : {static_cast<QWidget *>(this), static_cast<QWidget *>(FMain)}) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, ToQColor(WindowColor));
        window->setPalette(palette);
    }
    FHost = config.Host;
    FPort = config.Port;

    if (config.HasServerOverride()) {
        // Without an override the connection's own host and port stay in force, and FHost and
        // FPort are not used for it.
        FMain->SQLConn->params().setValue(QStringLiteral("HostName"), FHost);
        FMain->SQLConn->params().setValue(QStringLiteral("Port"), FPort);
        LblTestPgm->SetCaption(FHost + u':' + FPort);
        LblTestPgm->show();
    }
    // TLS applies to the built-in host as well as to an override.
    if (!config.Tls.isEmpty())
        FMain->SQLConn->params().setValue(QStringLiteral("TLS"), config.Tls);
    if (!config.CAFile.isEmpty())
        FMain->SQLConn->params().setValue(QStringLiteral("CAFile"), config.CAFile);

    // Comes last because it calls the server: the host, port and TLS values must be on the
    // connection by then, and FCompCD must be read for the selection.
    LoadCompanyList();
}

void TFLogin::LoadCompanyList()
{
    vrn::ClientDataSet *list = FMain->CDSList;
    // Tells a failed call from one that worked; after a failure the dataset may still hold older
    // rows, which must not fill the box.
    bool loaded = false;
    try {
        OpenServerData(list, QStringLiteral("PKG_FSY02020.PROC_HELP_COMPCD"), QString());
        loaded = true;
    } catch (const std::exception &) {
        // Without a server the login still offers the default company.
    }
    CmbCompCD->clearEntries();
    // A failed call and an empty answer end alike, with company 10 as the one choice.
    if (!loaded || list->isEmpty()) {
        CmbCompCD->addEntry(QStringLiteral("10"), QStringLiteral("10 ((주)V&R)"));
    } else {
        for (list->first(); !list->eof(); list->next()) {
            const QString code = list->text(QStringLiteral("COMPCD"));
            // With COMPCD "11" and COMPNM "Shop" the item reads "11 (Shop)" and its value is "11".
            CmbCompCD->addEntry(code, SignInRules::CodeItemText(code, list->text(QStringLiteral("COMPNM"))));
        }
    }
    // The remembered company shows once its item exists.
    CmbCompCD->selectValue(FCompCD);
}

// Runs one server procedure and loads its rows into DataSet, replacing what it held. The company,
// language and user sent along come from the system parameters as they stand now, so those must be
// set before the call. A failure escapes as an exception: LoadCompanyList catches it,
// BtnLoginClick and BtnSettingClick let it through.
void TFLogin::OpenServerData(vrn::ClientDataSet *DataSet, const QString &ProcName,
                             const QString &ParamValue)
{
    vrn::SqlConnection *connection = FMain->SQLConn;
    const vrn::ConnectionUse use(connection);

    const vrn::NameValueList &sysParams = *FMain->SysParamList;
    TServerMethodsClient client(connection);
    QString paramValue = ParamValue;
    const vrn::DataSet *table = client.OpenData(sysParams.value(SysParamKey::COMPCD),
                                                sysParams.value(SysParamKey::LANGCD),
                                                sysParams.value(SysParamKey::USERID), ProcName, paramValue);
    // No table counts as an empty one, so callers can test isEmpty() and do not see the rows of an
    // earlier call.
    DataSet->loadFrom(table ? *table : vrn::DataSet());
}

// Makes one sign-in attempt. Once the panel is disabled, each way out, by return or exception,
// passes through cleanUp. A refusal shows its message and leaves the window open, a missing
// library folder rejects it, and success accepts it.
void TFLogin::BtnLoginClick()
{
    if (SignInInProgress())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the panel takes the focus from its edit; it goes back there
    // unless the attempt put it elsewhere.
    const QPointer<QWidget> focused = focusWidget();
    PnlLogin->setEnabled(false);
    vrn::NameValueList params;
    // Runs also after accept() and when a server call throws, so the hourglass, the progress
    // window and the connection are given back on each path. The cursor is restored once for the
    // one set above.
    const auto cleanUp = qScopeGuard([this, focused] {
        // Clicks made while the attempt ran are dropped while the panel is
        // still disabled, so none of them starts another attempt.
        vrn::discardPendingMouseInput();
        PnlLogin->setEnabled(true);
        if (focused && !PnlLogin->isAncestorOf(focusWidget()))
            focused->setFocus();
        vrn::sendMessage(FMain->Handle(), ShellMessage::Working, WorkingRequest::Destroy, 0);
        QApplication::restoreOverrideCursor();
        FMain->SQLConn->close();
    });
    // Enables the panel first, because a disabled edit cannot take the focus. cleanUp then finds
    // the focus inside the panel and leaves it there.
    const auto endRefused = [this](vrn::TextEdit *focus) {
        PnlLogin->setEnabled(true);
        focus->setFocus();
    };

    const TAppPaths &paths = FMain->Paths();
    // Without this folder the login itself ends, not just the attempt, so it is checked before the
    // entries.
    if (!vrn::makePath(paths.LibPath)) {
        ShowLoginMessage(this, QStringLiteral("Create Folder Error... ") + paths.LibPath, CaptionAppError,
                         vrn::MsgIcon::Error);
        reject();
        return;
    }

    // Empty entries are refused here, before the hash is started and the server is called.
    if (EdtUserID->text().isEmpty()) {
        ShowLoginMessage(this, QStringLiteral("Please Enter User ID."), CaptionLogin, vrn::MsgIcon::Error);
        endRefused(EdtUserID);
        return;
    }
    if (EdtPassword->text().isEmpty()) {
        ShowLoginMessage(this, QStringLiteral("Please Enter Password."), CaptionLogin, vrn::MsgIcon::Error);
        endRefused(EdtPassword);
        return;
    }
    // The lock window checks against a salted hash held in memory. Its
    // rounds cost as much as the server calls below, so they run beside
    // them; a refused attempt drops the result.
    std::future<TUnlockSecret> unlockSecret = TUnlockSecret::DeriveInBackground(EdtPassword->text());

    vrn::sendMessage(FMain->Handle(), ShellMessage::Working, WorkingRequest::Show, 0);
    FMain->SQLConn->open();

    const int variant = FMain->FAppNameIdx;
    const bool pos = variant == SignInRules::AppPos;
    vrn::NameValueList &sysParams = *FMain->SysParamList;
    vrn::ClientDataSet *list = FMain->CDSList;
    const QString userID = EdtUserID->text();
    // Comes before the first OpenServerData, which sends the company, language and user found in
    // the system parameters.
    SetSignInAttemptParams(sysParams, FCompCD, FLangCD, userID);

    SignInRules::FillUserCheckParams(params, variant, FCompCD, userID, EdtPassword->text(),
                                     EdtLoginDT->text());
    OpenServerData(list, SignInRules::UserCheckProcedure(variant), params.commaText());

    // No row means the user was refused. Returning from here on drops unlockSecret, and its
    // destructor waits for the hash to finish; declared after cleanUp, it does so before the
    // hourglass goes.
    if (list->isEmpty()) {
        ShowLoginMessage(this, QStringLiteral("Incorrect User ID or Password. Please try again."),
                         CaptionLogin, vrn::MsgIcon::Error);
        endRefused(EdtUserID);
        list->close();
        return;
    }
    if (list->text(SysParamKey::CHGPASSYN) == u"Y") {
        ShowLoginMessage(this,
                         QStringLiteral("오래된 비밀번호를 사용 중입니다. 비밀번호를 변경 해주세요."),
                         CaptionLogin, vrn::MsgIcon::None);
        const QString recordUserID = list->text(SysParamKey::USERID);
        const QString recordUserNm = list->text(SysParamKey::USERNM);
        {
            // The inner block ends the arrow cursor with the dialog, so the hourglass is back for
            // the rest of the attempt.
            TNormalCursor cursor;
            ChngPassWD(recordUserID, recordUserNm);
        }
        // The attempt ends here even when the password was changed: the user signs in again with
        // the new one.
        EdtPassword->clear();
        list->close();
        return;
    }
    // LOGINYN counts for POS alone, and just "N" refuses; an empty or other value lets the sign-in
    // go on.
    if (pos && list->text(SysParamKey::LOGINYN) == u"N") {
        ShowLoginMessage(this, QStringLiteral("접속일자 오류입니다."), CaptionLogin,
                         vrn::MsgIcon::Information);
        endRefused(EdtUserID);
        list->close();
        return;
    }

    FMain->LblUser->SetCaption(SignInRules::UserCaption(variant, list->text(SysParamKey::ORGANNM),
                                                        list->text(SysParamKey::USERNM),
                                                        list->text(SysParamKey::USERID)));

    TSignInValues values;
    values.CompCD = FCompCD;
    values.LangCD = FLangCD;
    values.FontName = FMain->font().family();
    values.FontSize = FMain->font().pointSize();
    values.ProgramKind = SignInRules::ProgramKind(variant);
    values.UserIP = vrn::localIPv4Address();
    values.AppPath = paths.AppPath;
    values.LibPath = paths.LibPath;
    // Read back from the connection, because FHost and FPort reach it only with a server override.
    values.ServerHost = FMain->SQLConn->params().value(QStringLiteral("HostName"));
    values.ServerPort = FMain->SQLConn->params().value(QStringLiteral("Port"));
    values.HeaderColor = FHeaderColor;
    // Must come before the next OpenServerData, which replaces the user's row in the same dataset.
    FillSignInParams(sysParams, CurrentRowPairs(*list), values);
    // A clear password stays out of the system parameters, whatever the
    // server sends.
    sysParams.remove(SysParamKey::PASSWD);

    // Written after the server has accepted the user, so a refused attempt leaves the stored ID as
    // it was. The ID is the typed one.
    TConfigIni(paths.AppPath).WriteSignIn(userID, BtnSave->Down());

    params.clear();
    params.setValue(QStringLiteral("P_COMPCD"), sysParams.value(SysParamKey::COMPCD));
    params.setValue(QStringLiteral("P_LANGCD"), sysParams.value(SysParamKey::LANGCD));
    OpenServerData(list, QStringLiteral("PKG_FMAIN.PROC_OPEN_COMPENV"), params.commaText());
    TNameValuePairs environment;
    // Each row is one setting, its name in CODENM and its value in CONTENTS. They are collected
    // first and then applied together.
    for (list->first(); !list->eof(); list->next())
        environment.append({list->text(QStringLiteral("CODENM")), list->text(QStringLiteral("CONTENTS"))});
    ApplyCompanyEnvironment(sysParams, environment);

    // Comes before the test for a staged executable, so that a file staged by now is seen.
    UpdateProgramFiles();

    // A staged executable takes over from this one; the main window is
    // never initialised then.
    if (!StagedExecutableExists()) {
        // Just vrn::Abort is caught: any other exception passes on through cleanUp to the caller.
        try {
            FMain->Init();
        } catch (const vrn::Abort &) {
            // Init has told the user why; the attempt ends without a result.
            return;
        }
    }
    // The main window shows, and so can lock, only once this window is
    // accepted.
    FMain->SetUnlockSecret(unlockSecret.get());
    // Reached only with a secret in place: get() waits for the hash and raises what Derive raised,
    // and then the window stays open.
    accept();
}

bool TFLogin::StagedExecutableExists() const
{
    // The name the program entry hands over, whatever this file is called.
    return vrn::fileExists(FMain->Paths().StagedExe);
}

bool TFLogin::SignInInProgress() const
{
    // The panel's enabled state is the flag, so there is no separate one to reset. Code that
    // disables the panel for another reason would also block the login, settings and close
    // handlers.
    return !PnlLogin->isEnabled();
}

void TFLogin::BtnSettingClick()
{
    // The settings load their language list into the same dataset that a
    // running sign-in reads its download list from.
    if (SignInInProgress())
        return;
    // Owned here although it has a parent: it is deleted when this method ends, also if the server
    // call below throws, and then leaves the parent's children.
    auto setting = std::make_unique<TFEnvSetting>(this);
    setting->move(SignInRules::CentredOn(FMain->geometry(), setting->size()));
    setting->CmbCompCD->clearEntries();
    setting->CmbLangCD->clearEntries();
    // Copies the login's own list, which needs no second server call and keeps the same codes in
    // both boxes.
    for (int i = 0; i < CmbCompCD->count(); ++i)
        setting->CmbCompCD->addEntry(CmbCompCD->valueAt(i), CmbCompCD->textAt(i));

    vrn::ClientDataSet *list = FMain->CDSList;
    OpenServerData(list, QStringLiteral("PROC_HELP_COMMINFO"),
                   QStringLiteral("P_COMPCD=10,P_LANGCD=1,P_CODEGB=SY0060,P_USEYN=Y"));
    for (list->first(); !list->eof(); list->next()) {
        const QString code = list->text(QStringLiteral("CODE"));
        setting->CmbLangCD->addEntry(code, SignInRules::CodeItemText(code, list->text(QStringLiteral("CODENM"))));
    }

    FMain->SetHeaderColor(setting->PnlHeader, FHeaderColor);
    // Called after both lists are filled, as it selects among the entries present.
    setting->Init(FCompCD, FLangCD);
    if (vrn::runModal(setting.get()) != QDialog::Accepted)
        return;

    // Both give back the value passed to Init when nothing is selected, so a code missing from a
    // list survives OK.
    FCompCD = setting->CompCD();
    FLangCD = setting->LangCD();
    CmbCompCD->selectValue(FCompCD);
    TConfigIni(FMain->Paths().AppPath).WriteCompany(FCompCD, FLangCD);
}

void TFLogin::ChngPassWD(const QString &USERID, const QString &USERNM)
{
    auto change = std::make_unique<TFChgPass>(FMain, this);
    change->FCompCD = FCompCD;
    change->LblUSERID->SetCaption(USERID);
    change->LblUSERNM->SetCaption(USERNM);
    vrn::runModal(change.get());
}

void TFLogin::EdtUserIDKeyPress(QObject *Sender, QChar &Key)
{
    if (Key != u'\r')
        return;
    // Key is a reference, so the caller sees a null character in place of the Enter.
    Key = QChar();
    if (Sender == EdtPassword)
        BtnLoginClick();
    else
        focusNextChild();
}

void TFLogin::BtnCloseClick()
{
    // The sign-in would go on into the main window's start-up unseen.
    if (SignInInProgress())
        return;
    reject();
}

void TFLogin::BtnSaveClick()
{
    // A disabled button shows its disabled glyph, which must still tell
    // whether the user ID is remembered.
    BtnSave->SetGlyphDisabled(SignInPictures::CheckBoxGlyph(BtnSave->Down(), false));
}

bool TFLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == PnlHeader || watched == ImgHeaderIcon) {
            vrn::beginSystemMove(this);
            return true;
        }
        // An event filter runs before the widget looks at its own enabled state, so the panel is
        // tested here.
        if (watched == LblSaveID && PnlLogin->isEnabled()) {
            BtnSave->SetDown(!BtnSave->Down());
            BtnSaveClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFLogin::closeEvent(QCloseEvent *event)
{
    // A close from the window manager is the close button's.
    if (SignInInProgress()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFLogin::keyPressEvent(QKeyEvent *event)
{
    // Only the close button ends the login; Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would turn Escape into reject(), without the SignInInProgress() test that the
        // close paths make.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FFocusPassword) {
        // Used up on the first show, so a later one leaves the focus where it is, unless nothing
        // has it.
        FFocusPassword = false;
        EdtPassword->setFocus();
    } else if (!focusWidget()) {
        EdtUserID->setFocus();
    }
}

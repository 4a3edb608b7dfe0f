/*
 * Builds the password change window in code and sends the entries to the server. The caller sets
 * FCompCD and the captions of LblUSERID and LblUSERNM before it shows the window, and
 * BtnSaveClick() reads the company and the user ID back from there. Enter walks through the three
 * edits and saves from the last one. Saving checks for empty fields, runs the procedure over the
 * main window's connection and closes the window if nothing was thrown.
 */
#include "UChgPass.h"

#include "ImageBox.h"
#include "SignInPictures.h"
#include "SignInRules.h"

#include "SysParams.h"
#include "UMain.h"
#include "UServerMethodsClient.h"

#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"

#include "ConnectionUse.h"
#include "Desktop.h"
#include "MessageBox.h"
#include "NameValueList.h"
#include "SqlConnection.h"
#include "TextEdit.h"

#include <QMouseEvent>

using namespace LiteUtils;

namespace {

constexpr int ClientWidth = 482;
constexpr int ClientHeight = 322;
constexpr int BorderWidth = 1;
// The window colour shows as a frame of one pixel around the controls, so 482 by 322 leaves a
// content area of 480 by 320.
constexpr int ContentWidth = ClientWidth - 2 * BorderWidth;
constexpr int ContentHeight = ClientHeight - 2 * BorderWidth;
constexpr int HeaderHeight = 28;

constexpr TColor HeaderBlue = 0x9A572B;
constexpr TColor StripColor = 0xF4F4F4;
constexpr TColor SectionColor = 0xF5EEE9;
constexpr TColor CaptionBlue = 0xC05020;
constexpr TColor ValueText = 0x666666;
constexpr TColor ValueBack = 0xEBEBEB;
constexpr TColor LabelText = 0x595B5B;

const QString Caption = QStringLiteral("CHGPASS");

void ShowChangeMessage(QWidget *parent, const QString &text)
{
    vrn::showMessageBox(text, Caption, vrn::MsgIcon::None, vrn::MsgButtons::Ok, parent);
}

// Both ends of the gradient get the same colour, which makes the band flat; with the bevel limited
// to the bottom edge, just a line under the caption remains of the frame.
TLitePanel *NewSection(QWidget *parent, const QRect &bounds, const QString &caption)
{
    auto *section = new TLitePanel(parent);
    section->setGeometry(bounds);
    section->SetColor(SectionColor);
    section->SetColorEnd(SectionColor);
    section->SetColorFrame(0xDCCFC4);
    section->SetBevelOuter(TLitePanel::bvRaised);
    section->SetBevelEdges(beBottom);
    section->SetCaption(caption);
    section->SetAlignment(taLeftJustify);
    section->SetGlyph(SignInPictures::SectionMark());
    section->SetSpacing(6);
    section->SetFontColor(HeaderBlue);
    QFont bold;
    bold.setBold(true);
    section->setFont(bold);
    return section;
}

TLiteLabel *NewCaption(QWidget *parent, const QRect &bounds, const QString &caption)
{
    auto *label = new TLiteLabel(parent);
    label->setGeometry(bounds);
    label->SetCaption(caption);
    label->SetAlignment(taLeftJustify);
    label->SetFontColor(LabelText);
    label->SetBevelEdges(TBevelEdges());
    return label;
}

// Made without a caption, which the caller supplies later. For the user ID that caption is also
// the value sent to the server.
TLiteLabel *NewValue(QWidget *parent, const QRect &bounds)
{
    auto *label = new TLiteLabel(parent);
    label->setGeometry(bounds);
    label->SetParentColor(false);
    label->SetColor(ValueBack);
    label->SetColorEnd(ValueBack);
    label->SetAlignment(taCenter);
    label->SetFontColor(ValueText);
    label->SetBevelEdges(TBevelEdges());
    return label;
}

} // namespace

// mainWindow is dereferenced here and again on saving, so it must be valid and outlive this
// window; owner may be null. The controls belong to their parent widgets, which delete them.
TFChgPass::TFChgPass(TFMain *mainWindow, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , FMain(mainWindow)
{
    setWindowTitle(QStringLiteral("비밀번호변경"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(FMain->font());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(HeaderBlue));
    setPalette(palette);

    PnlHeader = new TLitePanel(this);
    PnlHeader->setGeometry(BorderWidth, BorderWidth, ContentWidth, HeaderHeight);
    PnlHeader->SetColor(HeaderBlue);
    PnlHeader->SetColorEnd(HeaderBlue);
    PnlHeader->SetCaption(windowTitle());
    PnlHeader->SetFontColor(clWhite);
    PnlHeader->SetBevelEdges(TBevelEdges());
    QFont headerFont;
    headerFont.setBold(true);
    PnlHeader->setFont(headerFont);
    // The icon covers part of the header and receives the mouse presses there, so both need the
    // filter for the window to be dragged by either.
    PnlHeader->installEventFilter(this);

    ImgHeaderIcon = new TImageBox(PnlHeader);
    ImgHeaderIcon->setGeometry(0, 0, 32, HeaderHeight);
    ImgHeaderIcon->SetPicture(SignInPictures::HeaderIcon());
    ImgHeaderIcon->installEventFilter(this);

    BtnClose = new TLiteButton(PnlHeader);
    BtnClose->setGeometry(ContentWidth - 32, 2, 32, 24);
    BtnClose->SetTransparent(TLiteButton::tmNotFocused);
    BtnClose->SetFrameVisible(TLiteButton::lfvNone);
    BtnClose->SetGlyphAlign(blGlyphCenter);
    BtnClose->SetOverColor(0xB8733C);
    BtnClose->SetOverColorEnd(0xB8733C);
    BtnClose->SetDownColor(0x7A4522);
    BtnClose->SetDownColorEnd(0x7A4522);
    BtnClose->SetGlyph(SignInPictures::CloseGlyph(16, Qt::white));
    connect(BtnClose, &TLiteButton::OnClick, this, &QDialog::reject);

    PnlBody = new TLitePanel(this);
    // The body takes what the header leaves: it starts at 1 + 28 = 29 and is 320 - 28 = 292 high.
    PnlBody->setGeometry(BorderWidth, BorderWidth + HeaderHeight, ContentWidth, ContentHeight - HeaderHeight);
    PnlBody->SetColor(clWhite);
    PnlBody->SetColorEnd(clWhite);
    PnlBody->SetShowCaption(false);
    PnlBody->SetBevelEdges(TBevelEdges());

    PnlTitle = new TLitePanel(PnlBody);
    PnlTitle->setGeometry(0, 0, ContentWidth, 44);
    PnlTitle->SetColor(StripColor);
    PnlTitle->SetColorEnd(StripColor);
    PnlTitle->SetColorFrame(0xD8D8D8);
    PnlTitle->SetBevelOuter(TLitePanel::bvRaised);
    PnlTitle->SetBevelEdges(beBottom);
    PnlTitle->SetShowCaption(false);

    BtnSave = new TLiteButton(PnlTitle);
    // The button ends 12 pixels before the right edge, at 480 - 80 - 12 = 388, and 9 pixels above
    // and below its height of 26 fill the strip of 44.
    BtnSave->setGeometry(ContentWidth - 80 - 12, 9, 80, 26);
    BtnSave->SetCaption(QStringLiteral("변경"));
    for (int index = TLiteButton::ciColor; index <= TLiteButton::ciDisabledColorFrame; ++index)
        BtnSave->SetColor(index, HeaderBlue);
    // Set after the loop, the over colours hold whatever the range of indexes in the loop covers.
    BtnSave->SetOverColor(0xB8733C);
    BtnSave->SetOverColorEnd(0xB8733C);
    BtnSave->SetFontColor(clWhite);
    BtnSave->SetFontDownColor(clWhite);
    BtnSave->SetFontOverColor(clWhite);
    connect(BtnSave, &TLiteButton::OnClick, this, [this] { BtnSaveClick(); });

    const int left = 16;
    const int valueLeft = 134;
    const int width = ContentWidth - 2 * left;
    PnlTitle1 = NewSection(PnlBody, {left, 58, width, 26}, QStringLiteral("사용자정보"));
    LblUSERID1 = NewCaption(PnlBody, {left + 8, 92, 110, 26}, QStringLiteral("사용자ID"));
    LblUSERID1->SetFontColor(CaptionBlue);
    LblUSERID = NewValue(PnlBody, {valueLeft, 92, 160, 26});
    // The name box starts at 134 + 168 = 302 and is 16 + 448 - 134 - 168 = 162 wide, so it ends at
    // 464, level with the section bands.
    LblUSERNM = NewValue(PnlBody, {valueLeft + 168, 92, left + width - valueLeft - 168, 26});

    PnlTitle2 = NewSection(PnlBody, {left, 134, width, 26}, QStringLiteral("비밀번호 수정"));
    // The label and edit parameters are references to the member pointers, which the lambda fills
    // in. It may capture the constructor's locals by reference because it runs only here; the key
    // handler inside it is called later and therefore captures just this.
    const auto newRow = [&](int top, const QString &caption, TLiteLabel *&label, vrn::TextEdit *&edit) {
        label = NewCaption(PnlBody, {left + 8, top, 110, 24}, caption);
        edit = new vrn::TextEdit(PnlBody);
        edit->setGeometry(valueLeft, top, 112, 24);
        edit->setPasswordEcho(true);
        edit->setCentred(true);
        edit->setInputMethodEnabled(false);
        edit->setOnKeyPress([this](QObject *sender, QChar &key) { EdtCURRPWDKeyPress(sender, key); });
        label->SetFocusControl(edit);
    };
    newRow(168, QStringLiteral("현재비밀번호"), LblCURRPWD, EdtCURRPWD);
    newRow(202, QStringLiteral("새 비밀번호"), LblNEWPWD, EdtNEWPWD);
    newRow(236, QStringLiteral("새 비밀번호 확인"), LblNEWPWDCFM, EdtNEWPWDCFM);
    // Enter moves on with focusNextChild(), so this order also decides which edit Enter leads to.
    setTabOrder(EdtCURRPWD, EdtNEWPWD);
    setTabOrder(EdtNEWPWD, EdtNEWPWDCFM);

    // A window of 482 by 322 over the login window of 480 by 320 sits one pixel further out on
    // each side: (480 - 482) / 2 = -1. Without an owner no position is set here.
    if (owner)
        move(SignInRules::CentredOn(owner->geometry(), size()));
}

TFChgPass::~TFChgPass() = default;

// Stops at the first empty entry, in the order of the fields, and leaves the window open. Whether
// the two new passwords agree is not compared here; both go to the server.
void TFChgPass::BtnSaveClick()
{
    if (EdtCURRPWD->text().isEmpty()) {
        ShowChangeMessage(this, QStringLiteral("현재 비밀번호를 입력해 주세요"));
        return;
    }
    if (EdtNEWPWD->text().isEmpty()) {
        ShowChangeMessage(this, QStringLiteral("새 비밀번호를 입력해 주세요"));
        return;
    }
    if (EdtNEWPWDCFM->text().isEmpty()) {
        ShowChangeMessage(this, QStringLiteral("확인 비밀번호를 입력해 주세요"));
        return;
    }

    vrn::NameValueList params;
    params.setValue(QStringLiteral("P_COMPCD"), FCompCD);
    params.setValue(QStringLiteral("P_USERID"), LblUSERID->Caption());
    params.setValue(QStringLiteral("P_CURRPWD"), EdtCURRPWD->text());
    params.setValue(QStringLiteral("P_NEWPWD"), EdtNEWPWD->text());
    params.setValue(QStringLiteral("P_NEWPWDCFM"), EdtNEWPWDCFM->text());
    // The user changes their own password, so the same ID is sent as the one who made the update.
    params.setValue(QStringLiteral("P_UPDATEID"), LblUSERID->Caption());
    params.setValue(QStringLiteral("P_UPDATEIP"), vrn::localIPv4Address());
    // If this throws, the two statements below are skipped: no success message appears and the
    // window is not closed.
    ExecServerProc(QStringLiteral("PKG_FSY03120.PROC_SAVE"), params.commaText());

    ShowChangeMessage(this, QStringLiteral("변경되었습니다."));
    reject();
}

void TFChgPass::ExecServerProc(const QString &ProcName, const QString &ParamValue)
{
    vrn::SqlConnection *connection = FMain->SQLConn;
    // Declared before the client, so it is destroyed after it and the connection outlasts the
    // client. During a login attempt the connection is already open and stays so for the rest of
    // the attempt.
    const vrn::ConnectionUse use(connection);
    const vrn::NameValueList &sysParams = *FMain->SysParamList;
    TServerMethodsClient client(connection);
    // The company, language and user of the call come from the main window's system parameters,
    // not from the fields of this window, which travel inside ParamValue.
    client.ExecProc(sysParams.value(SysParamKey::COMPCD), sysParams.value(SysParamKey::LANGCD),
                    sysParams.value(SysParamKey::USERID), ProcName, ParamValue);
}

// Shared by the three password edits, with Sender telling them apart. Key is a reference, so
// clearing it hands the edit an empty character in place of the Enter.
void TFChgPass::EdtCURRPWDKeyPress(QObject *Sender, QChar &Key)
{
    if (Key != u'\r')
        return;
    Key = QChar();
    if (Sender == EdtNEWPWDCFM)
        BtnSaveClick();
    else
        focusNextChild();
}

bool TFChgPass::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid for mouse events only. Returning
    // true keeps the press from the panel, as the window is being moved from then on.
    if ((watched == PnlHeader || watched == ImgHeaderIcon) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        vrn::beginSystemMove(this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

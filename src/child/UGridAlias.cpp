/*
 * A small frameless dialog that asks for a grid alias and ends with ResultOK or ResultCancel. The
 * constructor lays out the header and a single row of label, editor and button at fixed positions.
 * The button and Enter in the editor both go through BtnOKClick, which accepts only a text that is
 * not empty; the close button cancels. The main window supplies the message services and is the
 * window the dialog is centred on.
 */
#include "UGridAlias.h"

#include "GridLayoutWindow.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "TextEdit.h"
#include "UICommon.h"
#include "UMain.h"

#include <QLabel>

using namespace LiteUtils;

namespace {

constexpr int kClientWidth = 444;
constexpr int kClientHeight = 118;
constexpr int kBorder = 1;
constexpr int kContentWidth = kClientWidth - 2 * kBorder;
constexpr int kHeaderHeight = 28;
constexpr int kMessageHeight = 34;

} // namespace

TFGridAlias::TFGridAlias(QWidget *owner, TFMain *mainWindow)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , FMain(mainWindow)
{
    setObjectName(QStringLiteral("FGridAlias"));
    GridLayoutWindow::SetUpFrame(this, kClientWidth, kClientHeight);

    // Must run before the filters and the connection below, which use the icon and the close
    // button it is handed.
    PnlHeader = GridLayoutWindow::NewHeader(this, kContentWidth, QStringLiteral("GridAlias"), ImgHeaderIcon,
                                            BtnClose, ResultCancel);
    PnlHeader->installEventFilter(this);
    // The icon needs the filter as well, since a press on it is delivered to the icon before the
    // panel.
    ImgHeaderIcon->installEventFilter(this);
    connect(BtnClose, &TLiteButton::OnClick, this, &TFGridAlias::BtnCloseClick);

    PnlLock = new TLitePanel(this);
    PnlLock->setObjectName(QStringLiteral("PnlLock"));
    PnlLock->setGeometry(kBorder, kBorder + kHeaderHeight, kContentWidth, kClientHeight - 2 * kBorder - kHeaderHeight);
    PnlLock->SetColor(clWhite);
    PnlLock->SetColorEnd(clWhite);
    PnlLock->SetShowCaption(false);
    PnlLock->SetBevelEdges({});

    LblMessage = new TLiteLabel(PnlLock);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    LblMessage->setGeometry(0, 0, kContentWidth, kMessageHeight);
    LblMessage->SetCaption(QStringLiteral("그리드 별칭을 입력해 주십시오."));
    LblMessage->SetAlignment(taCenter);
    LblMessage->SetVerticalAlignment(taVerticalCenter);
    LblMessage->SetBevelEdges(beBottom);
    LblMessage->SetColorFrame(GridLayoutWindow::kFrameGrey);

    const int rowTop = kMessageHeight + 20;
    // Centres the row: its parts and gaps add up to 404, so (442 - 404) / 2 = 19 stays free on
    // each side. The editor then starts at 107 and the button at 339.
    const int rowLeft = (kContentWidth - (80 + 8 + 224 + 8 + 84)) / 2;
    LblGridAlias = new TLiteLabel(PnlLock);
    LblGridAlias->setObjectName(QStringLiteral("LblGridAlias"));
    LblGridAlias->setGeometry(rowLeft, rowTop, 80, 24);
    LblGridAlias->SetCaption(QStringLiteral("GridAlias"));
    LblGridAlias->SetAlignment(taRightJustify);
    LblGridAlias->SetVerticalAlignment(taVerticalCenter);
    LblGridAlias->SetBevelEdges({});

    EdtGridAlias = new vrn::TextEdit(PnlLock);
    EdtGridAlias->setObjectName(QStringLiteral("EdtGridAlias"));
    EdtGridAlias->setGeometry(rowLeft + 88, rowTop, 224, 24);
    EdtGridAlias->setCentred(true);
    EdtGridAlias->setInputMethodEnabled(true);
    EdtGridAlias->setOnKeyPress([this](QObject *sender, QChar &key) { EdtGridAliasKeyPress(sender, key); });
    LblGridAlias->SetFocusControl(EdtGridAlias);

    BtnOK = GridLayoutWindow::NewButton(PnlLock, "BtnOK", QStringLiteral("&OK"));
    // Two pixels taller than the editor and one higher, so both share the same middle line.
    BtnOK->setGeometry(rowLeft + 88 + 224 + 8, rowTop - 1, 84, 26);
    BtnOK->setMinimumWidth(84);
    connect(BtnOK, &TLiteButton::OnClick, this, &TFGridAlias::BtnOKClick);

    GridLayoutWindow::CentreOn(this, mainWindow);
    // The window is not shown yet; Qt remembers the request and gives the editor the focus when
    // the window becomes active.
    EdtGridAlias->setFocus();
}

TFGridAlias::~TFGridAlias() = default;

void TFGridAlias::BtnOKClick()
{
    if (!EdtGridAlias->text().isEmpty()) {
        done(ResultOK);
        return;
    }
    ICommon *common = FMain->Common;
    // The label's current caption is the argument, so the message names the field as the user sees
    // it. The dialog stays open and the focus returns to the editor.
    const QString text = GridLayoutWindow::Format(common->GetText(QStringLiteral("MSG_C01")), LblGridAlias->Caption());
    common->ShowMsg(text, 1, QString());
    EdtGridAlias->setFocus();
}

void TFGridAlias::BtnCloseClick()
{
    done(ResultCancel);
}

void TFGridAlias::EdtGridAliasKeyPress(QObject *, QChar &Key)
{
    if (Key != QChar(u'\r'))
        return;
    // Key is a reference, so the caller gets a null character back in place of the Enter. It is
    // cleared first because BtnOKClick may end the dialog.
    Key = QChar();
    BtnOKClick();
}

bool TFGridAlias::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PnlHeader || watched == ImgHeaderIcon) && GridLayoutWindow::StartsHeaderDrag(this, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

/*
 * Shows a frameless password window that stays on top and does not close until it is let go. The
 * constructor builds the whole form in code: a header to drag it by, a drawn padlock, a line of
 * text and the row with the password and OK. Enter in the edit and a click on OK both lead to
 * BtnOKClick, which checks the text against FSecret. Tag is the gate: a match or a call of Release
 * sets it to 1, and until then reject and closeEvent turn down attempts to dismiss the window.
 */
#include "ULock.h"

#include "Desktop.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "TextEdit.h"
#include "UICommon.h"
#include "UMainPictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace LiteUtils;

namespace {

constexpr int kClientWidth = 438;
constexpr int kClientHeight = 298;
constexpr int kBorderWidth = 1;
constexpr int kContentWidth = kClientWidth - 2 * kBorderWidth;
constexpr int kContentHeight = kClientHeight - 2 * kBorderWidth;
constexpr int kHeaderHeight = 28;
constexpr int kMargin = 4;
constexpr int kImageHeight = 185;
constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 80;
constexpr int kEditWidth = 196;
constexpr int kButtonWidth = 84;
constexpr int kGap = 6;

constexpr TColor kHeaderBlue = 0x9A572B;
constexpr TColor kHeaderOver = 0xB8733C;
constexpr TColor kBorderGrey = 0xA4A0A0;
constexpr TColor kLockLine = 0xC7C7F0;
constexpr TColor kLabelText = 0x595B5B;

// "%s" of a translated message replaced by its subject, as Format does with
// one argument.
QString Formatted(QString text, const QString &subject)
{
    // Only the first "%s" is replaced, and a text without one comes back unchanged: "%s is wrong"
    // with "PASSWD" gives "PASSWD is wrong".
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, subject);
    return text;
}

// A padlock in the header's blue.
QPixmap LockPicture(int size, qreal ratio)
{
    // The pixmap is made in device pixels but drawn in logical ones: size 120 at ratio 2 holds 240
    // by 240 pixels, while the coordinates below still run to 120. A new pixmap has undefined
    // content, hence the transparent fill.
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue = ToQColor(kHeaderBlue);
    const qreal bodyTop = size * 0.45;
    const QRectF body(size * 0.18, bodyTop, size * 0.64, size * 0.5);
    const qreal shackle = size * 0.1;
    painter.setPen(QPen(blue, shackle, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc(size * 0.3, size * 0.08, size * 0.4, size * 0.5);
    QPainterPath path;
    path.moveTo(arc.left(), bodyTop);
    path.lineTo(arc.left(), arc.center().y());
    // Angles run counter-clockwise from three o'clock, so starting at 180 and sweeping -180 goes
    // from the left leg over the top to the right one. The body is painted afterwards and covers
    // the ends of both legs.
    path.arcTo(arc, 180, -180);
    path.lineTo(arc.right(), bodyTop);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(body, size * 0.06, size * 0.06);
    painter.setBrush(Qt::white);
    const QPointF hole(body.center().x(), body.top() + body.height() * 0.4);
    painter.drawEllipse(hole, size * 0.06, size * 0.06);
    painter.drawRect(QRectF(hole.x() - size * 0.025, hole.y(), size * 0.05, body.height() * 0.3));
    return picture;
}

} // namespace

TFLock::TFLock(QWidget *owner, ICommon *common, const TUnlockSecret &secret)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , FCommon(common)
    , FSecret(secret)
{
    setObjectName(QStringLiteral("FLock"));
    setWindowTitle(QStringLiteral("LockProgram"));
    setFixedSize(kClientWidth, kClientHeight);
    if (owner)
        setFont(owner->font());
    // The border is the dialog's own background, seen in the one pixel that the two panels leave
    // free on each side.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kBorderGrey));
    setPalette(palette);
    setAutoFillBackground(true);

    PnlHeader = new TLitePanel(this);
    PnlHeader->setObjectName(QStringLiteral("PnlHeader"));
    PnlHeader->setGeometry(kBorderWidth, kBorderWidth, kContentWidth, kHeaderHeight);
    PnlHeader->SetColor(kHeaderBlue);
    PnlHeader->SetColorEnd(kHeaderBlue);
    PnlHeader->SetCaption(windowTitle());
    PnlHeader->SetFontColor(clWhite);
    PnlHeader->SetBevelEdges(TBevelEdges());
    QFont headerFont = font();
    headerFont.setBold(true);
    PnlHeader->setFont(headerFont);
    PnlHeader->installEventFilter(this);

    ImgHeaderIcon = new QLabel(PnlHeader);
    ImgHeaderIcon->setObjectName(QStringLiteral("ImgHeaderIcon"));
    ImgHeaderIcon->setGeometry(0, 0, 32, kHeaderHeight);
    ImgHeaderIcon->setAlignment(Qt::AlignCenter);
    ImgHeaderIcon->setPixmap(QPixmap::fromImage(MainPictures::FrameGlyph(MainPictures::fgLock, Qt::white)));
    ImgHeaderIcon->installEventFilter(this);

    PnlLock = new TLitePanel(this);
    PnlLock->setObjectName(QStringLiteral("PnlLock"));
    PnlLock->setGeometry(kBorderWidth, kBorderWidth + kHeaderHeight, kContentWidth, kContentHeight - kHeaderHeight);
    PnlLock->SetColor(clWhite);
    PnlLock->SetColorEnd(clWhite);
    PnlLock->SetShowCaption(false);
    PnlLock->SetBevelEdges(TBevelEdges());

    const int innerWidth = kContentWidth - 2 * kMargin;
    Image1 = new QLabel(PnlLock);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kMargin, kMargin, innerWidth, kImageHeight);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(LockPicture(120, devicePixelRatioF()));

    LblLock = new TLiteLabel(PnlLock);
    LblLock->setObjectName(QStringLiteral("LblLock"));
    LblLock->setGeometry(kMargin + 24, kMargin + kImageHeight, innerWidth - 48, kRowHeight);
    LblLock->SetCaption(QStringLiteral("Please Enter Password."));
    LblLock->SetAlignment(taCenter);
    LblLock->SetFontColor(kLabelText);
    LblLock->SetColorFrame(kLockLine);
    LblLock->SetBevelEdges(beBottom);

    // Centres label, edit and button as one row: 80 + 6 + 196 + 6 + 84 is 372, and with an inner
    // width of 428 the row starts at 4 + 28 = 32. Its top is 4 + 185 + 26 + 12 = 227, so it ends
    // at 253 within the panel's 268.
    const int rowWidth = kLabelWidth + kGap + kEditWidth + kGap + kButtonWidth;
    const int rowLeft = kMargin + (innerWidth - rowWidth) / 2;
    const int rowTop = kMargin + kImageHeight + kRowHeight + 12;
    LblPASSWD = new TLiteLabel(PnlLock);
    LblPASSWD->setObjectName(QStringLiteral("LblPASSWD"));
    LblPASSWD->setGeometry(rowLeft, rowTop, kLabelWidth, kRowHeight);
    LblPASSWD->SetCaption(QStringLiteral("PASSWD"));
    LblPASSWD->SetAlignment(taRightJustify);
    LblPASSWD->SetFontColor(kLabelText);
    LblPASSWD->SetBevelEdges(TBevelEdges());

    EdtPASSWD = new vrn::TextEdit(PnlLock);
    EdtPASSWD->setObjectName(QStringLiteral("EdtPASSWD"));
    EdtPASSWD->setGeometry(rowLeft + kLabelWidth + kGap, rowTop, kEditWidth, kRowHeight);
    EdtPASSWD->setPasswordEcho(true);
    EdtPASSWD->setCentred(true);
    EdtPASSWD->setInputMethodEnabled(false);
    // The key is handed on by reference, so what EdtPASSWDKeyPress does to it reaches the edit.
    EdtPASSWD->setOnKeyPress([this](QObject *, QChar &key) { EdtPASSWDKeyPress(key); });
    LblPASSWD->SetFocusControl(EdtPASSWD);

    BtnOK = new TLiteButton(PnlLock);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setGeometry(rowLeft + kLabelWidth + kGap + kEditWidth + kGap, rowTop, kButtonWidth, kRowHeight);
    BtnOK->SetCaption(QStringLiteral("&OK"));
    // Relies on the colour indexes being consecutive between these two. The over colours are set
    // after the loop, so they hold even if their indexes lie in this range.
    for (int index = TLiteButton::ciColor; index <= TLiteButton::ciDisabledColorFrame; ++index)
        BtnOK->SetColor(index, kHeaderBlue);
    BtnOK->SetOverColor(kHeaderOver);
    BtnOK->SetOverColorEnd(kHeaderOver);
    BtnOK->SetFontColor(clWhite);
    BtnOK->SetFontDownColor(clWhite);
    BtnOK->SetFontOverColor(clWhite);
    connect(BtnOK, &TLiteButton::OnClick, this, [this] { BtnOKClick(); });

    if (owner) {
        // Centred on the owner's frame: an owner at x 100 and 1038 wide puts the dialog at 100 +
        // (1038 - 438) / 2 = 400. Without an owner no position is set here.
        const QRect on = owner->frameGeometry();
        move(on.x() + (on.width() - width()) / 2, on.y() + (on.height() - height()) / 2);
    }
}

TFLock::~TFLock() = default;

void TFLock::BtnOKClick()
{
    if (FSecret.Matches(EdtPASSWD->text())) {
        // Set before accept, since Tag is what reject and closeEvent look at.
        Tag = 1;
        accept();
        return;
    }
    FCommon->ShowMsg(Formatted(FCommon->GetText(QStringLiteral("MSG_C01")), LblPASSWD->Caption()), 1, QString());
    // The dialog stays open after a wrong password; with the old text selected, the next key typed
    // replaces it.
    EdtPASSWD->selectAll();
    EdtPASSWD->setFocus();
}

// Ends the lock without a password. The result is Rejected, so a caller can tell this from a
// match, which ends in Accepted.
void TFLock::Release()
{
    Tag = 1;
    done(QDialog::Rejected);
}

void TFLock::reject()
{
    // Escape lands here without a close event.
    if (Tag == 1)
        QDialog::reject();
}

// A close request from the window system, such as Alt+F4, arrives here and is refused while Tag is
// not 1.
void TFLock::closeEvent(QCloseEvent *event)
{
    if (Tag == 1)
        event->accept();
    else
        event->ignore();
}

bool TFLock::eventFilter(QObject *watched, QEvent *event)
{
    // A frameless window has no title bar to drag, so a left press on the header or its icon
    // starts the move and goes no further.
    if ((watched == PnlHeader || watched == ImgHeaderIcon) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        vrn::beginSystemMove(this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFLock::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window that had the keyboard is hidden behind the lock, and not
    // every window system hands the keyboard on by itself.
    activateWindow();
    EdtPASSWD->setFocus();
}

void TFLock::EdtPASSWDKeyPress(QChar &Key)
{
    if (Key != u'\r')
        return;
    // Cleared before BtnOKClick, which may show a message and wait for its answer before it
    // returns.
    Key = QChar();
    BtnOKClick();
}

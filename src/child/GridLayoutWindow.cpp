/*
 * Builds the parts that the grid layout windows have in common and places and drags those windows.
 * A window first goes through SetUpFrame, whose font NewHeader then copies for its caption, and
 * its background shows as the frame around the header. The functions keep no state; the widgets
 * they create belong to the parent passed in.
 */
#include "GridLayoutWindow.h"

#include "Desktop.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UMainPictures.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace LiteUtils;

namespace GridLayoutWindow {

namespace {

constexpr int kBorder = 1;
constexpr int kHeaderHeight = 28;
// A TColor has blue in the highest byte: 0xB8733C is red 3C, green 73, blue B8.
constexpr TColor kOverBlue = 0xB8733C;
constexpr TColor kDownBlue = 0x7A4522;

} // namespace

void SetUpFrame(QDialog *window, int clientWidth, int clientHeight)
{
    window->setFixedSize(clientWidth, clientHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window->setFont(font);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(kFrameGrey));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

TLitePanel *NewHeader(QDialog *window, int width, const QString &caption, QLabel *&icon, TLiteButton *&close,
                      int closeResult)
{
    auto *header = new TLitePanel(window);
    header->setObjectName(QStringLiteral("PnlHeader"));
    // The width is the header's own, without the frame: a 400 pixel window with a one-pixel frame
    // on both sides passes 398.
    header->setGeometry(kBorder, kBorder, width, kHeaderHeight);
    header->SetColor(kHeaderBlue);
    header->SetColorEnd(kHeaderBlue);
    header->SetShowCaption(false);
    header->SetBevelEdges({});

    // The caption starts right of the icon.
    auto *title = new TLiteLabel(header);
    title->setObjectName(QStringLiteral("LblHeader"));
    // Leaves 34 pixels free at either end. With a width of 398 the caption spans 34 to 364 and the
    // close button starts at 366.
    title->setGeometry(34, 0, width - 34 - 34, kHeaderHeight);
    title->SetCaption(caption);
    title->SetTransparent(true);
    title->SetBevelEdges({});
    title->SetAlignment(taLeftJustify);
    title->SetVerticalAlignment(taVerticalCenter);
    title->SetFontColor(clWhite);
    // Presses on the caption fall through to the header, so the window can be dragged by its text
    // too.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = window->font();
    bold.setBold(true);
    title->setFont(bold);

    icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("ImgHeaderIcon"));
    icon->setGeometry(0, 0, 32, kHeaderHeight);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QPixmap::fromImage(MainPictures::FrameGlyph(MainPictures::fgBookSetting, Qt::white)));

    close = new TLiteButton(header);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setGeometry(width - 32, 2, 32, 24);
    close->SetTransparent(TLiteButton::tmAlways);
    close->SetBevelEdges({});
    close->SetGlyphAlign(blGlyphCenter);
    close->SetGlyph(MainPictures::FrameGlyph(MainPictures::fgClose, Qt::white));
    close->SetOverColor(kOverBlue);
    close->SetOverColorEnd(kOverBlue);
    close->SetDownColor(kDownBlue);
    close->SetDownColorEnd(kDownBlue);
    close->SetModalResult(closeResult);
    return header;
}

TLiteButton *NewButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new TLiteButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(caption);
    // Gives the whole index range one colour first; the over and down colours are set after it so
    // that they are the ones that remain.
    for (int index = TLiteButton::ciColor; index <= TLiteButton::ciDisabledColorFrame; ++index)
        button->SetColor(index, kHeaderBlue);
    button->SetOverColor(kOverBlue);
    button->SetOverColorEnd(kOverBlue);
    button->SetDownColor(kDownBlue);
    button->SetDownColorEnd(kDownBlue);
    button->SetFontColor(clWhite);
    button->SetFontDownColor(clWhite);
    button->SetFontOverColor(clWhite);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void CentreOn(QWidget *window, const QWidget *on)
{
    QRect area;
    // Centres over the top-level window that holds the given widget, or on the primary screen when
    // there is none. With no screen either, the area stays invalid and the window is not moved.
    if (on)
        area = on->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

bool StartsHeaderDrag(QWidget *window, QEvent *event)
{
    // The cast is reached only for a mouse press, because the type is tested first.
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    vrn::beginSystemMove(window);
    return true;
}

QString Format(const QString &text, const QString &argument)
{
    QString result = text;
    // Only the first "%s" is replaced, and a "%s" inside the argument stays as it is. A text
    // without one comes back unchanged.
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, argument);
    return result;
}

} // namespace GridLayoutWindow

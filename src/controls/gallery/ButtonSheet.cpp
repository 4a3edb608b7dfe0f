/*
 * Fills the TLiteButton section of a gallery sheet with rows of buttons, each row showing one
 * group of properties. The helpers at the top make a button, give it the blue colours and put it
 * into a hovered or pressed state without a real mouse; the row functions combine them and pass
 * the result to the sheet. Where a background matters, the buttons are placed by hand on a
 * TLitePanel and the panel is added as one item. Since schemed() sets many properties at once, a
 * row that wants a different value sets it afterwards.
 */
#include "ButtonSheet.h"

#include "GallerySheet.h"
#include "Glyphs.h"
#include "LiteButton.h"
#include "LitePanel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

using namespace LiteUtils;

namespace vrn {

namespace {

// "blGlyphBottomMost" shows as "BottomMost", "blTile" as "Tile".
QString alignName(TLiteGlyphAlign value)
{
    // A value without a key gives a null pointer, which fromLatin1 turns into an empty string, so
    // the caption would be blank.
    return QString::fromLatin1(QMetaEnum::fromType<TLiteGlyphAlign>().valueToKey(int(value)))
        .mid(2)
        .remove(QStringLiteral("Glyph"));
}

// A white cross, as on the close buttons of the windows' header bars.
QImage crossGlyph(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The ends stay 2 pixels inside the image, which leaves room for the round caps of the 2 pixel
    // pen. With size 12 the strokes run from (2, 2) to (10, 10) and from (10, 2) to (2, 10).
    p.drawLine(QPointF(2, 2), QPointF(size - 2, size - 2));
    p.drawLine(QPointF(size - 2, 2), QPointF(2, size - 2));
    return image;
}

// The button belongs to the given parent. Its position is left alone: the caller either moves it
// on a panel or passes it to the sheet.
TLiteButton *button(QWidget *parent, const QString &caption, int width = 96, int height = 28)
{
    auto *b = new TLiteButton(parent);
    b->SetCaption(caption);
    b->resize(width, height);
    return b;
}

// The blue scheme of the shell's command buttons, so that every state differs.
void schemed(TLiteButton *b)
{
    b->SetColor(0xFFF4E8);
    b->SetColorEnd(0xE8C8A0);
    b->SetColorFrame(0xA07040);
    b->SetOverColor(0xFFFFFF);
    b->SetOverColorEnd(0xF8DCB8);
    b->SetOverColorFrame(0xD08020);
    b->SetDownColor(0xC89050);
    b->SetDownColorEnd(0xF0D8B8);
    b->SetDownColorFrame(0x804000);
    b->SetFontDownColor(clWhite);
    b->SetFontOverColor(0x804000);
    b->SetDisabledColor(0xF0F0F0);
    b->SetDisabledColorEnd(0xE0E0E0);
    b->SetDisabledColorFrame(0xC0C0C0);
    b->SetGradientMode(gmModeVertical);
    b->SetClickOffset(1);
}

void hover(TLiteButton *b)
{
    // Sets the hover state directly, so the picture does not depend on where the real pointer is.
    b->SetMouseInControl(true);
}

// Holds the left button down on it, as while the user presses it; the button
// is never released, so the picture shows the held state.
void press(TLiteButton *b)
{
    hover(b);
    // The middle of the button, (48, 14) for the default 96 by 28. The event carries it in both
    // local and global coordinates, so the button needs its final size before this call.
    const QPointF at = QRectF(b->rect()).center();
    QMouseEvent e(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    // sendEvent delivers at once, so the button has handled the press on return and the event may
    // live on the stack.
    QCoreApplication::sendEvent(b, &e);
}

void addStates(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("States: normal, hover, pressed, down, disabled; default"));
    const QImage glyph = tickGlyph(16, QColor(0x20, 0x70, 0xC0));
    const char *captions[] = {"Normal", "Hover", "Pressed", "Down", "Disabled"};
    for (int i = 0; i < 5; ++i) {
        TLiteButton *b = button(sheet.canvas(), QString::fromLatin1(captions[i]));
        schemed(b);
        b->SetGlyph(glyph);
        sheet.add(b);
        // Index 0 falls to the default branch and stays as it is. The numbers follow the captions
        // array, so both must be changed together.
        switch (i) {
        case 1:
            hover(b);
            break;
        case 2:
            press(b);
            break;
        case 3:
            // The group index is given before SetDown, the same order as for the toggles in
            // addGroup.
            b->SetGroupIndex(1);
            b->SetDown(true);
            break;
        case 4:
            b->setEnabled(false);
            break;
        default:
            break;
        }
    }
    // Not passed through schemed(), so it shows the colours a new button has by itself.
    sheet.add(button(sheet.canvas(), QStringLiteral("Default")));
}

void addGroup(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Group of three toggles: up, down, hovered"));
    auto *bar = new TLitePanel(sheet.canvas());
    bar->resize(320, 40);
    bar->SetColor(clWhite);
    bar->SetColorEnd(clWhite);
    const QImage up = tickGlyph(16, QColor(0xA0, 0xA0, 0xA0));
    const QImage down = tickGlyph(16, QColor(0x20, 0x90, 0x30));
    const QImage over = tickGlyph(16, QColor(0xE0, 0x80, 0x20));
    const char *captions[] = {"Day", "Week", "Month"};
    for (int i = 0; i < 3; ++i) {
        TLiteButton *b = button(bar, QString::fromLatin1(captions[i]));
        schemed(b);
        b->SetGlyph(up);
        b->SetGlyphDown(down);
        b->SetGlyphOver(over);
        b->SetGroupIndex(1);
        // Steps of 104 leave 8 pixels between buttons 96 wide: they start at 6, 110 and 214, and
        // the last ends at 310 on a panel of 320.
        b->move(6 + i * 104, 6);
    }
    // findChildren gives the buttons in the order they were created. Day goes down first and Week
    // second, both with group index 1, and the row title expects Day to be up again afterwards, so
    // the order of these two calls matters.
    bar->findChildren<TLiteButton *>().at(0)->SetDown(true);
    bar->findChildren<TLiteButton *>().at(1)->SetDown(true);
    hover(bar->findChildren<TLiteButton *>().at(2));
    sheet.add(bar);
}

void addTransparency(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Transparent: none, always; not focused idle, hovered, pressed"));
    auto *parent = new TLitePanel(sheet.canvas());
    parent->resize(560, 48);
    parent->SetColor(0x40C0FF);
    parent->SetColorEnd(0xC04000);
    // A gradient behind the buttons makes it visible where the panel shows through them, which a
    // plain colour would hardly do.
    parent->SetGradientMode(gmForwardDiagonal);
    parent->SetBevelEdges({});
    const struct
    {
        TLiteButton::TTransparentMode mode;
        // 0 leaves the button idle, 1 hovers it and 2 presses it.
        int situation;
        const char *caption;
    } cases[] = {{TLiteButton::tmNone, 0, "tmNone"},
                 {TLiteButton::tmAlways, 0, "tmAlways"},
                 {TLiteButton::tmNotFocused, 0, "idle"},
                 {TLiteButton::tmNotFocused, 1, "hovered"},
                 {TLiteButton::tmNotFocused, 2, "pressed"}};
    int x = 10;
    for (const auto &c : cases) {
        TLiteButton *b = button(parent, QString::fromLatin1(c.caption), 100, 28);
        schemed(b);
        // Has to follow schemed(), which sets both of these frame colours too.
        b->SetColorFrame(clWhite);
        b->SetOverColorFrame(clWhite);
        b->SetTransparent(c.mode);
        // The buttons start at 10, 120, 230, 340 and 450, so the last ends at 550 on a panel of
        // 560. A further case needs a wider panel.
        b->move(x, 10);
        x += 110;
        if (c.situation == 1)
            hover(b);
        else if (c.situation == 2)
            press(b);
    }
    sheet.add(parent);
}

void addFrames(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Frame: always, focused, none; edges, width, radius"));
    const struct
    {
        TLiteButton::TLiteFrameVisible visible;
        bool hovered;
        const char *caption;
    } modes[] = {{TLiteButton::lfvAlways, false, "Always"},
                 {TLiteButton::lfvFocused, false, "Focused"},
                 {TLiteButton::lfvFocused, true, "Focused hover"},
                 {TLiteButton::lfvNone, true, "None hover"}};
    // lfvFocused appears twice, idle and hovered, so that the two pictures can be compared;
    // lfvNone is hovered to show that state without a frame.
    for (const auto &m : modes) {
        TLiteButton *b = button(sheet.canvas(), QString::fromLatin1(m.caption));
        schemed(b);
        b->SetFrameVisible(m.visible);
        if (m.hovered)
            hover(b);
        sheet.add(b);
    }
    TLiteButton *edges = button(sheet.canvas(), QStringLiteral("Right only"));
    edges->SetBevelEdges(beRight);
    sheet.add(edges);
    TLiteButton *wide = button(sheet.canvas(), QStringLiteral("Width 2"));
    wide->SetBevelWidth(2);
    wide->SetColorFrame(clMaroon);
    sheet.add(wide);
    for (const int radius : {8, 16}) {
        TLiteButton *b = button(sheet.canvas(), QStringLiteral("Radius %1").arg(radius));
        schemed(b);
        b->SetBorderRadius(radius);
        sheet.add(b);
    }
}

void addGlyphAlignments(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Glyph placements (caption centred)"));
    const QImage glyph = tickGlyph(16, QColor(0x20, 0x70, 0xC0));
    // Walks the enum by its integer values and so relies on them being consecutive from
    // blGlyphLeft to blTile. A placement added outside that range would not appear in the row.
    for (int a = blGlyphLeft; a <= blTile; ++a) {
        const auto align = TLiteGlyphAlign(a);
        TLiteButton *b = button(sheet.canvas(), alignName(align), 100, 56);
        b->SetGlyph(glyph);
        b->SetGlyphAlign(align);
        if (align == blTile)
            b->SetFontColor(clMaroon);
        sheet.add(b);
    }
    sheet.beginRow(QStringLiteral("Glyph beside the caption; stretched"));
    // Each glyph side is paired with the caption alignment towards the same side, for instance
    // blGlyphLeft with taLeftJustify; the other direction stays centred.
    for (const auto &[align, h, v] : {std::tuple{blGlyphLeft, taLeftJustify, taVerticalCenter},
                                      std::tuple{blGlyphRight, taRightJustify, taVerticalCenter},
                                      std::tuple{blGlyphTop, taCenter, taAlignTop},
                                      std::tuple{blGlyphBottom, taCenter, taAlignBottom}}) {
        TLiteButton *b = button(sheet.canvas(), alignName(align), 110, 56);
        b->SetGlyph(glyph);
        b->SetGlyphAlign(align);
        b->SetAlignment(h);
        b->SetVerticalAlignment(v);
        sheet.add(b);
    }
    for (const TLiteGlyphAlign align : {blGlyphCenter, blGlyphLeft}) {
        TLiteButton *b = button(sheet.canvas(), QStringLiteral("Stretch"), 110, 56);
        // The picture is 48 by 32, smaller than the 110 by 56 button, so stretching has room to
        // enlarge it.
        b->SetGlyph(pictureGlyph(48, 32));
        b->SetGlyphAlign(align);
        b->SetGlyphStretch(true);
        b->SetFontColor(align == blGlyphCenter ? clWhite : clWindowText);
        sheet.add(b);
    }
}

void addPressOffset(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("ClickOffset 2, idle and pressed; drop-down mark"));
    const QImage glyph = tickGlyph(16, QColor(0x20, 0x90, 0x30));
    // The upper half of the count selects the drop-down variant and odd numbers are pressed: 0 and
    // 1 are the plain button idle and pressed, 2 and 3 the menu button idle and pressed.
    for (int i = 0; i < 4; ++i) {
        const bool dropDown = i >= 2;
        TLiteButton *b = button(sheet.canvas(), dropDown ? QStringLiteral("Menu") : QStringLiteral("Offset"), 110, 32);
        schemed(b);
        // Replaces the offset of 1 set by schemed(), so it must come after that call.
        b->SetClickOffset(2);
        b->SetGlyph(glyph);
        if (dropDown) {
            b->SetGlyphAlign(blGlyphRightMost);
            b->SetAlignment(taLeftJustify);
            b->SetDropDownButton(true);
        }
        sheet.add(b);
        if (i % 2 == 1)
            press(b);
    }
    TLiteButton *mark = button(sheet.canvas(), QStringLiteral("Drop-down"));
    mark->SetDropDownButton(true);
    sheet.add(mark);
}

void addSizing(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("AutoSize; word wrap, mnemonic, opacity, Korean"));
    const QImage glyph = tickGlyph(16, QColor(0x20, 0x70, 0xC0));
    for (const auto &[caption, withGlyph] : {std::pair{"OK", false}, std::pair{"A longer caption", false},
                                             std::pair{"With glyph", true}}) {
        TLiteButton *b = button(sheet.canvas(), QString::fromLatin1(caption));
        if (withGlyph)
            b->SetGlyph(glyph);
        // Caption and glyph are set before AutoSize goes on, so both are known when the button is
        // measured. The 96 by 28 from button() is just the starting size.
        b->SetAutoSize(true);
        sheet.add(b);
    }
    TLiteButton *wrap = button(sheet.canvas(), QStringLiteral("A caption that wraps over lines"), 96, 44);
    wrap->SetWordWrap(true);
    sheet.add(wrap);
    // By the usual convention a single ampersand marks the next letter as the mnemonic and a
    // double one stands for a literal ampersand, so the text should read "Open & Save" with O as
    // the mnemonic.
    sheet.add(button(sheet.canvas(), QStringLiteral("&Open && Save")));
    TLiteButton *half = button(sheet.canvas(), QStringLiteral("Opacity 128"));
    half->SetColor(clNavy);
    half->SetColorEnd(clNavy);
    half->SetColorFrame(clNavy);
    half->SetOpacity(128);
    sheet.add(half);
    sheet.add(button(sheet.canvas(), QStringLiteral("확인 (&K)")));
}

void addImageList(GallerySheet &sheet, QObject *owner)
{
    sheet.beginRow(QStringLiteral("Image list entry 1; index out of range"));
    // The model belongs to the owner and not to a button, as both buttons below share it. It must
    // live as long as they may paint from it.
    auto *images = new QStandardItemModel(owner);
    for (const QColor &color : {QColor(0xC0, 0x30, 0x30), QColor(0x30, 0x90, 0x30)}) {
        auto *item = new QStandardItem;
        item->setData(tickGlyph(16, color), Qt::DecorationRole);
        // The model takes ownership of the item, so nothing here deletes it.
        images->appendRow(item);
    }
    // The model has rows 0 and 1. Index 1 picks the second, green tick, while 5 lies past the end
    // and shows how the button deals with a missing entry.
    for (const int index : {1, 5}) {
        TLiteButton *b = button(sheet.canvas(), QStringLiteral("Index %1").arg(index));
        b->SetImages(images);
        b->SetImageIndex(index);
        sheet.add(b);
    }
}

// The shell's blink handler toggles the caption between black and red.
void toggleCaptionColour(QObject *sender)
{
    // The cast is unchecked, so this may be connected only to signals whose argument is a
    // TLiteButton. A colour other than black turns black, so the first tick gives red only if the
    // caption starts out black.
    auto *b = static_cast<TLiteButton *>(sender);
    b->SetFontColor(b->FontColor() == clBlack ? clRed : clBlack);
}

void addShellButtons(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Quick buttons (blink tick), close buttons"));
    auto *bar = new TLitePanel(sheet.canvas());
    bar->resize(330, 30);
    bar->SetColor(0x604020);
    bar->SetColorEnd(0x604020);
    bar->SetBevelEdges({});
    const char *captions[] = {"Start", "Notices", "Messages"};
    for (int i = 0; i < 3; ++i) {
        TLiteButton *b = button(bar, QString::fromLatin1(captions[i]), 110, 30);
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        // Neighbours touch, so only the first button draws a left edge; the others rely on the
        // right edge of the one before, which keeps a single line between them.
        b->SetBevelEdges(i == 0 ? TBevelEdges(beLeft | beRight) : TBevelEdges(beRight));
        // Idle, pressed and hovered frames get the same colour, so the separating lines do not
        // change with the state.
        for (const int index : {TLiteButton::ciColorFrame, TLiteButton::ciDownColorFrame, TLiteButton::ciOverColorFrame})
            b->SetColor(index, 0xF9F9F9);
        b->SetClickOffset(1);
        b->SetFontColor(clBlack);
        // Three buttons of 110 by 30 fill the bar of 330 by 30 exactly.
        b->move(i * 110, 0);
        // Start gets no blink handler. Notices gets one but is not set blinking, so just Messages
        // shows a tick.
        if (i == 0)
            continue;
        b->SetInterval(10);
        QObject::connect(b, &TLiteButton::OnBlink, b, toggleCaptionColour);
        if (i == 2) {
            // The local loop waits for one real tick. The slots of a tick run before exec()
            // returns, so the caption has gone from black to red by then. Blinking must be
            // switched on before exec(), since nothing else here ends the loop.
            QEventLoop wait;
            QObject::connect(b, &TLiteButton::OnBlink, &wait, &QEventLoop::quit);
            b->SetBlink(true);
            wait.exec();
            // Switched off right after the first tick, so that a second one does not turn the
            // caption black again before the picture is taken.
            b->SetBlink(false);
        }
    }
    sheet.add(bar);

    auto *header = new TLitePanel(sheet.canvas());
    header->resize(200, 30);
    header->SetColor(0x804000);
    header->SetColorEnd(0x804000);
    header->SetBevelEdges({});
    for (int i = 0; i < 2; ++i) {
        TLiteButton *close = button(header, QString(), 30, 30);
        close->SetGlyph(crossGlyph(12));
        close->SetGlyphAlign(blGlyphCenter);
        close->SetTransparent(TLiteButton::tmAlways);
        close->SetFrameVisible(TLiteButton::lfvNone);
        close->SetClickOffset(1);
        // The buttons start at 130 and 164, 4 pixels apart, and the second ends at 194 on a header
        // of 200. The second one is shown pressed.
        close->move(130 + i * 34, 0);
        if (i == 1)
            press(close);
    }
    sheet.add(header);
}

} // namespace

// The section heading has to come first, as each helper then begins its own rows below it. The
// order of the calls is the order of the rows on the sheet.
void addButtonSection(GallerySheet &sheet)
{
    sheet.beginSection(QStringLiteral("TLiteButton"));
    addStates(sheet);
    addGroup(sheet);
    addTransparency(sheet);
    addFrames(sheet);
    addGlyphAlignments(sheet);
    addPressOffset(sheet);
    addSizing(sheet);
    // The canvas is the parent of the buttons in that row too, so owning the model there ties the
    // lifetimes of both together.
    addImageList(sheet, sheet.canvas());
    addShellButtons(sheet);
}

} // namespace vrn

/*
 * Builds the panel rows of the gallery, one helper for each group of properties. A helper opens a
 * captioned row, creates panels on the sheet's canvas, sets their properties and adds them, after
 * which the sheet owns the layout of that row. Nested children are positioned inside their own
 * panel and are not added to the sheet. Since the sheet reads a panel's size on adding it,
 * resizing and automatic sizing come first, and anything placed relative to a panel comes after.
 */
#include "PanelSheet.h"

#include "GallerySheet.h"
#include "Glyphs.h"
#include "LiteLabel.h"
#include "LitePanel.h"

#include <QMetaEnum>

using namespace LiteUtils;

namespace vrn {

namespace {

// Returns a panel that is parented to the canvas but not yet added, so callers can still change
// its size, its looks or even its parent.
TLitePanel *panel(GallerySheet &sheet, const QString &caption, int width = 120, int height = 56)
{
    auto *p = new TLitePanel(sheet.canvas());
    p->SetCaption(caption);
    p->resize(width, height);
    return p;
}

// Looks the name up in Qt's meta-object data, so the enum has to be registered there. A value
// without a key gives an empty string, because valueToKey() then returns null.
template <typename Enum>
QString enumName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

void addFills(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Fill: flat, four gradient modes, opacity 128"));
    sheet.add(panel(sheet, QStringLiteral("Default")));
    for (const TLiteGradientMode mode : {gmHorizontal, gmModeVertical, gmForwardDiagonal, gmBackwardDiagonal}) {
        TLitePanel *p = panel(sheet, enumName(mode));
        p->SetColor(0xF0D0A0);
        p->SetColorEnd(0x804000);
        p->SetFontColor(clWhite);
        p->SetGradientMode(mode);
        sheet.add(p);
    }
    TLitePanel *half = panel(sheet, QStringLiteral("Opacity 128"));
    half->SetColor(clNavy);
    // Equal start and end colours make the fill flat, so only the opacity varies what is seen
    // here.
    half->SetColorEnd(clNavy);
    half->SetColorFrame(clNavy);
    half->SetOpacity(128);
    sheet.add(half);
}

void addFrames(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Frame: width 0, 1, 3; bottom; left+bottom 2; rounded 12, 24, 24 width 3"));
    for (const int width : {0, 1, 3}) {
        TLitePanel *p = panel(sheet, QStringLiteral("BevelWidth %1").arg(width));
        p->SetBevelWidth(width);
        p->SetColorFrame(clMaroon);
        sheet.add(p);
    }
    TLitePanel *bottom = panel(sheet, QStringLiteral("[beBottom]"));
    bottom->SetBevelEdges(beBottom);
    bottom->SetColorFrame(clMaroon);
    bottom->SetAlignment(taLeftJustify);
    sheet.add(bottom);
    TLitePanel *leftBottom = panel(sheet, QStringLiteral("[beLeft, beBottom] 2"));
    leftBottom->SetBevelEdges(beLeft | beBottom);
    leftBottom->SetBevelWidth(2);
    leftBottom->SetColorFrame(clMaroon);
    sheet.add(leftBottom);
    // The pairs are radius and frame width; the second and third share the radius 24 so that only
    // the frame width differs.
    for (const auto &[radius, width] : {std::pair{12, 1}, std::pair{24, 1}, std::pair{24, 3}}) {
        TLitePanel *p = panel(sheet, QStringLiteral("Radius %1").arg(radius));
        p->SetBorderRadius(radius);
        p->SetBevelWidth(width);
        p->SetColor(0xFFF0E0);
        p->SetColorEnd(0xE0A060);
        p->SetGradientMode(gmModeVertical);
        p->SetColorFrame(0x804000);
        sheet.add(p);
    }
}

void addTransparency(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Transparent: square and rounded panels over a gradient parent"));
    auto *parent = new TLitePanel(sheet.canvas());
    parent->resize(420, 70);
    parent->SetColor(0x40C0FF);
    parent->SetColorEnd(0xC04000);
    parent->SetGradientMode(gmForwardDiagonal);
    parent->SetBevelEdges({});
    // The children get radius 0, 12 and 24 and start at x = 12, 147 and 282. The last one ends at
    // 402, inside the parent's width of 420, so each lies over a different part of the gradient.
    for (int i = 0; i < 3; ++i) {
        auto *p = new TLitePanel(parent);
        p->SetTransparent(true);
        p->SetCaption(i == 0 ? QStringLiteral("Square") : QStringLiteral("Radius %1").arg(i * 12));
        p->SetBorderRadius(i * 12);
        p->SetColorFrame(clWhite);
        p->SetFontColor(clWhite);
        p->setGeometry(12 + i * 135, 10, 120, 50);
    }
    // Only the parent is added; the three children move with it.
    sheet.add(parent);
}

void addCaptions(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Caption: alignments, word wrap, Korean, mnemonic, disabled, hidden"));
    // The three placements run along the diagonal from top left to bottom right, which covers
    // every horizontal and vertical alignment once without needing all nine combinations.
    const struct
    {
        TAlignment h;
        TVerticalAlignment v;
        const char *text;
    } placements[] = {
        {taLeftJustify, taAlignTop, "Left / Top"},
        {taCenter, taVerticalCenter, "Centre"},
        {taRightJustify, taAlignBottom, "Right / Bottom"},
    };
    for (const auto &placement : placements) {
        TLitePanel *p = panel(sheet, QString::fromLatin1(placement.text));
        p->SetAlignment(placement.h);
        p->SetVerticalAlignment(placement.v);
        sheet.add(p);
    }
    TLitePanel *wrap = panel(sheet, QStringLiteral("A caption long enough to wrap over lines"));
    wrap->SetWordWrap(true);
    sheet.add(wrap);
    sheet.add(panel(sheet, QStringLiteral("한글 캡션 표시")));
    sheet.add(panel(sheet, QStringLiteral("&Open && Save")));
    TLitePanel *disabled = panel(sheet, QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    sheet.add(disabled);
    TLitePanel *hidden = panel(sheet, QStringLiteral("Hidden caption"));
    // The caption is still set but not shown, so the centred glyph should appear alone.
    hidden->SetShowCaption(false);
    hidden->SetGlyph(tickGlyph(16, QColor(0x20, 0x90, 0x30)));
    hidden->SetGlyphAlign(blGlyphCenter);
    sheet.add(hidden);
}

void addGlyphAlignments(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Glyph placements (caption centred)"));
    const QImage glyph = tickGlyph(16, QColor(0x20, 0x70, 0xC0));
    // Counts through the enum's numeric values, so the placements must stay consecutive from
    // blGlyphLeft to blTile. A placement added between them gets its panel here without further
    // changes.
    for (int a = blGlyphLeft; a <= blTile; ++a) {
        const auto align = TLiteGlyphAlign(a);
        // Dropping two characters removes the enum prefix, so blGlyphLeft is shown as "GlyphLeft".
        TLitePanel *p = panel(sheet, enumName(align).mid(2), 100, 64);
        p->SetGlyph(glyph);
        p->SetGlyphAlign(align);
        p->SetColor(clWhite);
        p->SetColorEnd(clWhite);
        // A tiled glyph lies behind the whole caption, so this panel gets another font colour to
        // tell the text from the pattern.
        if (align == blTile)
            p->SetFontColor(clMaroon);
        sheet.add(p);
    }
    sheet.beginRow(QStringLiteral("Glyph beside a left/top and a right/bottom caption"));
    // The first two cases push the caption to the side opposite the glyph. The other four combine
    // a glyph above or below with a caption at the top or bottom, so both the shared edge and the
    // opposite edge are shown.
    for (const auto &[align, h, v] :
         {std::tuple{blGlyphLeft, taRightJustify, taVerticalCenter}, std::tuple{blGlyphRight, taLeftJustify, taVerticalCenter},
          std::tuple{blGlyphTop, taCenter, taAlignTop}, std::tuple{blGlyphBottom, taCenter, taAlignTop},
          std::tuple{blGlyphTop, taCenter, taAlignBottom}, std::tuple{blGlyphBottom, taCenter, taAlignBottom}}) {
        TLitePanel *p = panel(sheet, enumName(align).mid(2), 120, 64);
        p->SetGlyph(glyph);
        p->SetGlyphAlign(align);
        p->SetAlignment(h);
        p->SetVerticalAlignment(v);
        p->SetColor(clWhite);
        p->SetColorEnd(clWhite);
        sheet.add(p);
    }
}

void addStretch(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Stretched glyph: centre (whole panel), left, top"));
    // The picture is 48 by 32 and the panels are 160 by 64, so the proportions differ and
    // stretching is easy to see.
    const QImage picture = pictureGlyph(48, 32);
    for (const TLiteGlyphAlign align : {blGlyphCenter, blGlyphLeft, blGlyphTop}) {
        TLitePanel *p = panel(sheet, enumName(align).mid(2), 160, 64);
        p->SetGlyph(picture);
        p->SetGlyphAlign(align);
        p->SetGlyphStretch(true);
        sheet.add(p);
    }
}

void addFlowStyles(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Flow styles, children 1 to 7 in order; the last without AutoWrap"));
    // Runs one step past the last style. That extra step reuses fsLeftRightTopBottom with wrapping
    // off, which gives a direct comparison with the first panel. The loop relies on consecutive
    // enum values, and the extra value is never cast to the enum.
    for (int s = TLitePanel::fsLeftRightTopBottom; s <= TLitePanel::fsBottomTopRightLeft + 1; ++s) {
        const bool noWrap = s > TLitePanel::fsBottomTopRightLeft;
        const auto style = noWrap ? TLitePanel::fsLeftRightTopBottom : TLitePanel::TFlowStyle(s);
        auto *p = new TLitePanel(sheet.canvas());
        p->resize(112, 92);
        p->SetShowCaption(false);
        p->SetColor(clWhite);
        p->SetColorEnd(clWhite);
        p->SetFlowStyle(style);
        p->SetAutoWrap(!noWrap);
        p->SetFlowPanelStyle(true);
        // Seven children of width 30 need 210 pixels, more than the panel's 112, so a horizontal
        // flow has to wrap.
        for (int i = 1; i <= 7; ++i) {
            auto *child = new TLiteLabel(p);
            child->SetCaption(QString::number(i));
            child->SetAlignment(taCenter);
            // The first child has its own colour, so the corner where the flow starts stands out.
            child->SetColor(i == 1 ? 0x60C060 : 0xF0D8C0);
            child->SetColorFrame(0x804000);
            child->resize(30, 22);
        }
        sheet.add(p);
        auto *name = new TLiteLabel(sheet.canvas());
        name->SetCaption(noWrap ? QStringLiteral("no AutoWrap") : enumName(style).mid(2));
        name->SetTransparent(true);
        name->SetBevelEdges({});
        name->SetWordWrap(true);
        name->SetVerticalAlignment(taAlignTop);
        name->resize(112, 36);
        // The name goes under its panel and needs the position that add() has just given it. It is
        // not added itself, as that would move the cursor and put it beside the panel.
        name->move(p->x(), p->y() + p->height() + 2);
    }
    // The names reach 2 + 36 = 38 pixels below the panels and do not count in the row height, so
    // this space keeps the next row clear of them.
    sheet.addSpace(40);
}

TLiteLabel *strip(QWidget *parent, const QString &caption, TAlign align, const QRect &bounds, TColor colour)
{
    auto *l = new TLiteLabel(parent);
    l->SetCaption(caption);
    l->SetAlignment(taCenter);
    l->SetColor(colour);
    l->SetColorFrame(0x804000);
    // The bounds are set before the alignment, so the strip already has its starting position and
    // thickness when the panel aligns it. Callers use the position to choose the stacking order.
    l->setGeometry(bounds);
    l->SetAlign(align);
    return l;
}

void addAlignment(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Align: sides stacked by position, a corner anchored top right before the panel "
                                  "widened; AutoSize around top strips and around loose fields"));
    auto *form = new TLitePanel(sheet.canvas());
    form->resize(150, 110);
    form->SetShowCaption(false);
    form->SetColor(clWhite);
    form->SetColorEnd(clWhite);
    TLitePanel *header = panel(sheet, QStringLiteral("alTop"));
    // The helper parents the panel to the canvas, so it has to be moved into the form before it is
    // aligned there.
    header->setParent(form);
    header->resize(10, 26);
    header->SetAlignment(taLeftJustify);
    header->SetColor(0xF0D0A0);
    header->SetColorEnd(0x804000);
    header->SetAlign(alTop);
    auto *corner = new TLitePanel(header);
    // Uses the header's width after it was aligned, not the 10 it was given. The corner is 18 wide
    // and starts 22 before the right edge, which leaves 4 pixels.
    corner->setGeometry(header->width() - 22, 4, 18, 18);
    corner->SetColor(0x3030C0);
    corner->SetColorEnd(0x3030C0);
    corner->SetAnchors(akTop | akRight);
    // Created first, placed lower: it takes the bottom edge.
    strip(form, QStringLiteral("alBottom 1"), alBottom, QRect(0, 200, 10, 18), 0xC0E0C0);
    strip(form, QStringLiteral("alBottom 2"), alBottom, QRect(0, 0, 10, 18), 0xF0D8C0);
    strip(form, QStringLiteral("alLeft"), alLeft, QRect(0, 0, 50, 10), 0xE0E0E0);
    strip(form, QStringLiteral("alClient"), alClient, QRect(), clWhite);
    // Widening from 150 to 230 comes after the strips and the anchors are in place, so the row
    // shows how they follow a resize.
    form->resize(230, 110);
    sheet.add(form);

    auto *strips = new TLitePanel(sheet.canvas());
    strips->resize(120, 110);
    strips->SetShowCaption(false);
    strips->SetBevelOuter(TLitePanel::bvRaised);
    strips->SetBevelWidth(2);
    strips->SetAutoSize(true);
    for (int i = 1; i <= 3; ++i)
        strip(strips, QStringLiteral("alTop %1").arg(i), alTop, QRect(0, 20 * i, 10, 20), 0xF0D8C0);
    sheet.add(strips);

    auto *fields = new TLitePanel(sheet.canvas());
    fields->resize(40, 40);
    fields->SetShowCaption(false);
    fields->SetColor(clWhite);
    fields->SetColorEnd(clWhite);
    fields->SetAutoSize(true);
    // The lower field ends at x = 118 and y = 54; its right and bottom margins of 8 bring that to
    // 126 by 62, well beyond the panel's initial 40 by 40.
    for (const int top : {8, 34}) {
        TLiteLabel *field = strip(fields, QStringLiteral("alNone at 8, %1").arg(top), alNone, QRect(8, top, 110, 20),
                                  0xE0F0FF);
        field->SetMargins(QMargins(0, 0, 8, 8));
        field->SetAlignWithMargins(true);
    }
    sheet.add(fields);
}

} // namespace

void addPanelSection(GallerySheet &sheet)
{
    sheet.beginSection(QStringLiteral("TLitePanel"));
    addFills(sheet);
    addFrames(sheet);
    addTransparency(sheet);
    addCaptions(sheet);
    addGlyphAlignments(sheet);
    addStretch(sheet);
    addFlowStyles(sheet);
    addAlignment(sheet);
}

} // namespace vrn

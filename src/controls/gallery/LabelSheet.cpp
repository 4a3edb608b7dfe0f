/*
 * Builds the label rows of the gallery. Each helper opens a captioned row, creates labels on the
 * sheet's canvas, configures them and hands them to the sheet, which sets their position. The
 * sheet reads a control's width and height when it is added, so whatever changes the size has to
 * come before that call. Labels inside a holder panel are placed by hand, and only the holder is
 * added.
 */
#include "LabelSheet.h"

#include "GallerySheet.h"
#include "Glyphs.h"
#include "LiteLabel.h"
#include "LitePanel.h"

using namespace LiteUtils;

namespace vrn {

namespace {

// Creates a label with a fixed size but leaves adding it to the caller, so that its looks can be
// set first. The canvas owns it.
TLiteLabel *label(GallerySheet &sheet, const QString &caption, int width = 130, int height = 40)
{
    auto *l = new TLiteLabel(sheet.canvas());
    l->SetCaption(caption);
    l->resize(width, height);
    return l;
}

void addLooks(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Parent colour, gradient, rounded, dialog line, disabled, required"));
    // This label keeps its default colours, as the reference for the others in the row.
    sheet.add(label(sheet, QStringLiteral("Parent colour")));
    TLiteLabel *gradient = label(sheet, QStringLiteral("Gradient"));
    gradient->SetColor(0xFFFFFF);
    gradient->SetColorEnd(0xC08040);
    sheet.add(gradient);
    TLiteLabel *rounded = label(sheet, QStringLiteral("Radius 16"));
    rounded->SetBorderRadius(16);
    rounded->SetColor(0xE0F0FF);
    rounded->SetColorEnd(0x80C0F0);
    rounded->SetGradientMode(gmModeVertical);
    sheet.add(rounded);
    TLiteLabel *line = label(sheet, QStringLiteral("Message line"), 160);
    line->SetTransparent(true);
    line->SetBevelEdges(beBottom);
    sheet.add(line);
    TLiteLabel *disabled = label(sheet, QStringLiteral("Disabled caption"));
    disabled->setEnabled(false);
    sheet.add(disabled);
    TLiteLabel *required = label(sheet, QStringLiteral("Required"));
    required->SetRequired(true);
    sheet.add(required);
}

void addCaptions(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("Vertical alignment, word wrap, Korean, mnemonic"));
    // std::pair deduces const char * from the literals, so texts of different lengths still make
    // one list type.
    for (const auto &[v, text] : {std::pair{taAlignTop, "Top"}, std::pair{taVerticalCenter, "Centre"},
                                  std::pair{taAlignBottom, "Bottom"}}) {
        TLiteLabel *l = label(sheet, QString::fromLatin1(text), 90, 48);
        l->SetVerticalAlignment(v);
        l->SetAlignment(taCenter);
        sheet.add(l);
    }
    TLiteLabel *wrap = label(sheet, QStringLiteral("A long field caption that wraps"), 130, 48);
    wrap->SetWordWrap(true);
    sheet.add(wrap);
    sheet.add(label(sheet, QStringLiteral("비밀번호 확인"), 130, 48));
    // A single & marks the next letter as the mnemonic, while && stands for one literal ampersand.
    sheet.add(label(sheet, QStringLiteral("&OK and &&"), 130, 48));
}

void addAutoSize(GallerySheet &sheet)
{
    sheet.beginRow(QStringLiteral("AutoSize with glyph left, right, none; right-justified keeps its right edge"));
    const QImage glyph = tickGlyph(16, QColor(0xC0, 0x40, 0x30));
    const auto autoSized = [&sheet](const QImage &glyph, TLiteGlyphAlign align) {
        auto *l = new TLiteLabel(sheet.canvas());
        l->SetGlyph(glyph);
        l->SetGlyphAlign(align);
        l->SetCaption(QStringLiteral("Company"));
        l->SetColor(clWhite);
        // Automatic sizing is switched on before the label is added, because the sheet advances
        // its cursor by the width the label has at that moment.
        l->SetAutoSize(true);
        sheet.add(l);
    };
    autoSized(glyph, blGlyphLeft);
    autoSized(glyph, blGlyphRight);
    // A null image gives the variant without a glyph.
    autoSized(QImage(), blGlyphLeft);
    auto *holder = new TLitePanel(sheet.canvas());
    holder->resize(220, 40);
    holder->SetShowCaption(false);
    holder->SetColor(clWhite);
    holder->SetColorEnd(clWhite);
    holder->SetColorFrame(clSilver);
    for (const auto &[top, text] : {std::pair{2, "Short"}, std::pair{20, "A longer caption"}}) {
        auto *l = new TLiteLabel(holder);
        l->SetAlignment(taRightJustify);
        l->SetBevelEdges({});
        // Both labels start with their right edge at 100 + 110 = 210. The caption is set last,
        // with automatic sizing already on, so the two texts of different length show which edge
        // stays in place.
        l->setGeometry(100, top, 110, 18);
        l->SetAutoSize(true);
        l->SetCaption(QString::fromLatin1(text));
    }
    sheet.add(holder);
}

} // namespace

void addLabelSection(GallerySheet &sheet)
{
    sheet.beginSection(QStringLiteral("TLiteLabel"));
    addLooks(sheet);
    addCaptions(sheet);
    addAutoSize(sheet);
}

} // namespace vrn

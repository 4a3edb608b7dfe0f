/*
 * Turns a control's settings into numbers first and pixels second. LayoutCaption measures the
 * caption, sends its size through GlyphPosition and LayoutGlyph and returns a TCaptionLayout;
 * PaintControl then draws the parent copy, background, drop-down mark, glyph and caption from that
 * layout and a TLitePaint. Colours stay in TColor form until ToQColor resolves them for drawing,
 * so system colours follow the application palette. No state is kept between calls: the painter's
 * font and pen link the steps and must be set before DoDrawText runs. The layout and fill
 * arithmetic counts on a client rectangle starting at (0, 0), like the one PaintControl builds.
 */
#include "LiteUtils.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace LiteUtils {

namespace {

// One row of the table that ColorToString searches by value and StringToColor by name. The names
// must stay Latin-1, since both read them as such.
struct ColorName
{
    TColor value;
    const char *name;
};

// Value to name takes the first entry of a value, so clGray wins over clDkGray.
constexpr ColorName colorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

// Maps the low byte of a system colour to a role of the application palette. The palette is read
// afresh on each call, so a changed palette shows at the next resolve without any cache to clear.
QColor systemColor(quint32 index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 0: // scroll bar
    case 4: // menu
    case 10: // active border
    case 11: // inactive border
    case 30: // menu bar
        return palette.color(QPalette::Window);
    case 1: // desktop
    case 12: // application work space
        return palette.color(QPalette::Dark);
    case 2: // active caption
    case 13: // highlight
    case 27: // gradient active caption
    case 29: // menu highlight
        return palette.color(QPalette::Highlight);
    case 3: // inactive caption
    case 28: // gradient inactive caption
        return palette.color(QPalette::Mid);
    case 5:
        return palette.color(QPalette::Base);
    case 6: // window frame
    case 21: // 3D dark shadow
        return palette.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
    case 19: // inactive caption text
        return palette.color(QPalette::WindowText);
    case 9: // caption text
    case 14: // highlight text
        return palette.color(QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Button);
    case 16:
        return palette.color(QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 22:
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    // Reached by an index that has no row above, such as 25 or anything over 30.
    default:
        return QColor(Qt::black);
    }
}

// DT_LEFT is 0 and cannot be tested for, so left is what remains when neither bit is set. The
// centre bit wins if both are.
Qt::Alignment horizontalFlags(quint32 flags)
{
    if (flags & DT_CENTER)
        return Qt::AlignHCenter;
    if (flags & DT_RIGHT)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// The vertical DT_ flags do nothing without DT_SINGLELINE, so text always
// starts at the top of its rectangle; the left and right flags are absolute,
// whatever the reading order.
int qtTextFlags(quint32 flags)
{
    // Measuring and drawing both go through this function, so they agree on mnemonics: an
    // ampersand that is drawn as an underline is not counted in the text's width either.
    int result = int(horizontalFlags(flags)) | Qt::AlignTop | Qt::AlignAbsolute | Qt::TextShowMnemonic;
    if (flags & DT_WORDBREAK)
        result |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        result |= Qt::TextExpandTabs;
    return result;
}

// The reference layer names pixel centres by integer coordinates; Qt puts
// them at +0.5.
constexpr qreal pixelCentre = 0.5;

// The gradient line is given in the same coordinates as the shape it fills, so r must be the
// rectangle being painted. The diagonal modes run from corner to corner, whatever the proportions
// of the rectangle.
QLinearGradient gradientOver(const QRectF &r, TLiteGradientMode mode, const QColor &start, const QColor &end)
{
    QLinearGradient gradient;
    switch (mode) {
    case gmHorizontal:
        gradient = QLinearGradient(r.topLeft(), r.topRight());
        break;
    case gmModeVertical:
        gradient = QLinearGradient(r.topLeft(), r.bottomLeft());
        break;
    case gmForwardDiagonal:
        gradient = QLinearGradient(r.topLeft(), r.bottomRight());
        break;
    case gmBackwardDiagonal:
        gradient = QLinearGradient(r.topRight(), r.bottomLeft());
        break;
    }
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return gradient;
}

// A small downward triangle at the right, drawn aliased so that its nine
// pixels come out exactly: five on the row above the middle, three on the
// middle row, one below.
void paintDropDownMark(QPainter &canvas, const TRect &cr, TColor color)
{
    // For a client rectangle 20 wide and 20 high midY is 10 and the corners are (12, 9), (16, 9)
    // and (14, 11). The leftmost pixel lies at Right - 8, which is the room DropDownWidth
    // reserves.
    const int midY = cr.Top + (cr.Bottom - cr.Top) / 2;
    const QColor c = ToQColor(color);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen, one device pixel wide under any scaling; the outline is part
    // of the nine pixels.
    canvas.setPen(QPen(c, 0));
    canvas.setBrush(c);
    const QPoint points[3] = {{cr.Right - 8, midY - 1}, {cr.Right - 4, midY - 1}, {cr.Right - 6, midY + 1}};
    canvas.drawPolygon(points, 3);
    canvas.restore();
}

// Packs red into the low byte and blue into the third, the reverse of QRgb. Alpha is dropped, so
// the top byte is 0 and the result reads as an explicit colour.
TColor fromQColor(const QColor &c)
{
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

} // namespace

// Only a top byte of $FF marks a system colour. Any other top byte is masked away, so clNone
// ($1FFFFFFF) resolves to white and clDefault ($20000000) to black; a caller that gives them
// another meaning has to test for them first.
TColor ColorToRGB(TColor color)
{
    if ((color & clSystemColor) == clSystemColor)
        return fromQColor(systemColor(color & 0xFF));
    return color & 0x00FFFFFF;
}

// Uses fromRgba because it keeps the alpha byte, which the QColor constructor taking a QRgb
// ignores.
QColor ToQColor(TColor color, quint8 alpha)
{
    return QColor::fromRgba(ColorToARGB(color, alpha));
}

// Swaps the red and blue ends after resolving system colours: clRed, $000000FF, with alpha 255
// becomes 0xFFFF0000.
quint32 ColorToARGB(TColor color, quint8 alpha)
{
    const TColor rgb = ColorToRGB(color);
    const quint32 red = rgb & 0xFF;
    const quint32 green = (rgb >> 8) & 0xFF;
    const quint32 blue = (rgb >> 16) & 0xFF;
    return quint32(alpha) << 24 | red << 16 | green << 8 | blue;
}

// Compares the raw value without resolving it, so clBtnFace keeps its name even when the palette
// gives it the same shade as a named colour. Names sharing a value collapse to the earlier row:
// clLtGray comes back as "clSilver".
QString ColorToString(TColor color)
{
    for (const ColorName &entry : colorNames) {
        if (entry.value == color)
            return QString::fromLatin1(entry.name);
    }
    // Padding to eight digits keeps the top byte visible: 0x123456 gives "$00123456".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

// Inverse of ColorToString, with surrounding blanks and letter case ignored. Names are tried
// first, then the prefix picks the number base.
std::optional<TColor> StringToColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const ColorName &entry : colorNames) {
        if (trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    // Values are parsed on 64 bits so that both the signed and the unsigned spelling of a 32-bit
    // colour are accepted. The decimal text -16777201 wraps to 0xFF00000F, which is clBtnFace;
    // 4294967296 is out of range and gives nothing.
    if (!ok || value < -0x80000000LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return TColor(quint32(value));
}

// Walks up from the direct parent and stops at the first ancestor that can answer. A `Color`
// property is returned as stored, so a system colour stays symbolic, while a palette colour comes
// back as fixed red, green and blue.
TColor ParentColorOf(const QWidget *control)
{
    for (const QWidget *parent = control ? control->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        // The property is asked before the background test, so a control that publishes `Color`
        // decides the result even if it does not fill its own background.
        const QVariant value = parent->property("Color");
        if (value.isValid() && value.canConvert<TColor>())
            return value.value<TColor>();
        // A widget that neither fills its background nor is a window shows
        // whatever lies behind it, so the colour comes from further up.
        if (parent->autoFillBackground() || parent->isWindow())
            return fromQColor(parent->palette().color(parent->backgroundRole()));
    }
    return clBtnFace;
}

// The enum values index the flag tables, so the order of the enumerators and of the table entries
// must change together. Centred both ways with word wrap gives 0x1 | 0x40 | 0x4 | 0x10 = 0x55.
// DT_RTLREADING does not fit in 16 bits, which is why DoDrawText assembles its flags separately on
// 32 bits.
quint32 CaptionFlags(TAlignment alignment, TVerticalAlignment verticalAlignment, bool wordWrap)
{
    const quint16 flags = Alignments[alignment] | quint16(DT_EXPANDTABS) | VAlignments[verticalAlignment]
                          | WordWraps[wordWrap ? 1 : 0];
    return flags;
}

// Text is drawn with absolute alignment, so the reading direction alone does not mirror a caption;
// the swapped value has to be passed on as the alignment.
TAlignment EffectiveAlignment(TAlignment alignment, bool rightToLeft)
{
    if (!rightToLeft)
        return alignment;
    switch (alignment) {
    case taLeftJustify:
        return taRightJustify;
    case taRightJustify:
        return taLeftJustify;
    case taCenter:
        break;
    }
    return taCenter;
}

// Only the size of the measured box is returned; the offset that centring or right alignment gives
// it inside rect is dropped. The width of rect matters as the line limit when DT_WORDBREAK is set.
TRect CalcTextLayout(const QFont &font, const QPaintDevice *device, const TRect &rect, const QString &text,
                     quint32 flags)
{
    if (text.isEmpty())
        return {};
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    // A rectangle narrower than its insets has a negative width or height, so both are clamped to
    // 0 before Qt sees them.
    const QRect measured = metrics.boundingRect(QRect(0, 0, std::max(rect.Width(), 0), std::max(rect.Height(), 0)),
                                                qtTextFlags(flags | DT_CALCRECT), text);
    return {0, 0, measured.width(), measured.height()};
}

void CalcTextLayout(QPainter &canvas, const TRect &rect, const QString &text, TRect &textRect, quint32 flags)
{
    textRect = CalcTextLayout(canvas.font(), canvas.device(), rect, text, flags);
}

// Shifts the rectangle rather than the text, because the text is drawn from the top of whatever
// rectangle it gets. Text taller than rect makes the result reach above rect.Top for both bottom
// and centre.
TRect PlaceTextRect(const TRect &rect, int textHeight, TVerticalAlignment verticalAlignment)
{
    TRect r = rect;
    switch (verticalAlignment) {
    case taAlignTop:
        break;
    case taAlignBottom:
        r.Top = r.Bottom - textHeight;
        break;
    // With Top 0, Bottom 20 and a height of 11, d is -9 / 2 = -4 and the rectangle becomes 4 to
    // 16, so the text starts at 4. A height of 25 gives d = 2 and the range -2 to 22.
    case taVerticalCenter: {
        // C++ division truncates toward zero, as the placement requires.
        const int d = (r.Top + textHeight - r.Bottom) / 2;
        r.Top -= d;
        r.Bottom += d;
        break;
    }
    }
    return r;
}

// Places the text vertically through CalcTextLayout and PlaceTextRect, then draws it once, or
// twice when disabled. Measuring uses the painter's current font, so the font must be set before
// the call.
void DoDrawText(QPainter &canvas, const QString &text, const TRect &rect, bool enabled, TAlignment alignment,
                TVerticalAlignment verticalAlignment, bool wordWrap, quint32 extraFlags)
{
    if (text.isEmpty())
        return;
    const quint32 flags = extraFlags | Alignments[alignment] | DT_EXPANDTABS | VAlignments[verticalAlignment]
                          | WordWraps[wordWrap ? 1 : 0];
    TRect r = rect;
    // Top-aligned text already starts where it should, so it is not measured.
    if (verticalAlignment != taAlignTop) {
        TRect measured;
        CalcTextLayout(canvas, r, text, measured, flags);
        r = PlaceTextRect(r, measured.Bottom, verticalAlignment);
    }

    canvas.save();
    // In opaque mode the second, dark pass of a disabled caption would paint its background over
    // the light copy beneath it.
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setBrush(Qt::NoBrush);
    if (flags & DT_RTLREADING)
        canvas.setLayoutDirection(Qt::RightToLeft);
    const int qtFlags = qtTextFlags(flags);
    if (!enabled) {
        // The light copy goes first so that the dark text covers it where they overlap, leaving a
        // light rim at the lower right.
        canvas.setPen(ToQColor(clBtnHighlight));
        canvas.drawText(r.toQRect().translated(1, 1), qtFlags, text);
        canvas.setPen(ToQColor(clBtnShadow));
    }
    canvas.drawText(r.toQRect(), qtFlags, text);
    canvas.restore();
}

// Integer division: a radius of 5 gives 2, and a radius of 1 gives 0, which means square corners.
int RoundCornerSize(int radius)
{
    return radius / 2;
}

// The corner squares bound a whole ellipse each, so the visible curve has half their size as its
// radius: radius 10 gives squares of 5 and a curve of 2.5. arcTo itself draws the straight edge
// from the previous corner to the start of the next arc.
QPainterPath CreateRoundRectangle(const QRectF &rect, int radius)
{
    // Angles run clockwise with y down in the reference layer and
    // counter-clockwise in Qt, so each start and sweep is negated. A corner
    // square of size 0 leaves just the corner point.
    const qreal d = RoundCornerSize(radius);
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal h = rect.height();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const auto corner = [&path, d](qreal cx, qreal cy, qreal start) {
        if (d > 0)
            path.arcTo(QRectF(cx, cy, d, d), -start, -90);
        else
            path.lineTo(cx, cy);
    };
    // Starts on the left edge where the first arc begins. A plain moveTo to the corner would add a
    // stray line from the corner point to the arc.
    if (d > 0)
        path.arcMoveTo(QRectF(x, y, d, d), -180);
    else
        path.moveTo(x, y);
    corner(x, y, 180);
    corner(x + w - d, y, 270);
    corner(x + w - d, y + h - d, 0);
    corner(x, y + h - d, 90);
    path.closeSubpath();
    return path;
}

// Leaves the canvas untouched for a null control or one without a parent.
void DrawParentImage(QWidget *control, QPainter &canvas)
{
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    canvas.save();
    // The control's position is relative to its parent, so moving the origin back by it lines the
    // two up: for a control at (30, 10) the parent's pixel (30, 10) lands on the canvas at (0, 0).
    canvas.translate(-control->x(), -control->y());
    canvas.setClipRect(QRect(0, 0, parent->width(), parent->height()), Qt::IntersectClip);
    parent->render(&canvas, QPoint(), QRegion(parent->rect()), QWidget::DrawWindowBackground);
    canvas.restore();
}

// Indexed and monochrome images keep their colours in a table, not in the pixels, so there is no
// per-pixel alpha to scale and they are copied as they are.
void MakeImageHalfTransparent(const QImage &source, QImage &dest)
{
    switch (source.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        dest = source;
        return;
    default:
        break;
    }
    // ARGB32 is not premultiplied, so the colour bytes can stay while alpha alone changes. A
    // source without alpha converts to 255, which becomes 85; integer division turns alpha 1 and 2
    // into 0.
    dest = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(dest.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), qAlpha(p) / 3);
        }
    }
}

// Each line runs the full length of its side, and only its distance from the edge grows with i.
// For a 10 by 6 rectangle the first ring is left (0, 0)-(0, 5), top (0, 0)-(9, 0), right (9,
// 0)-(9, 5) and bottom (0, 5)-(9, 5). A width of 0 or less gives an empty list.
QList<TFrameLine> FrameLines(const TRect &cr, TBevelEdges edges, int width)
{
    QList<TFrameLine> lines;
    for (int i = 0; i < width; ++i) {
        if (edges & beLeft)
            lines.append({{cr.Left + i, cr.Top}, {cr.Left + i, cr.Bottom - 1}});
        if (edges & beTop)
            lines.append({{cr.Left, cr.Top + i}, {cr.Right - 1, cr.Top + i}});
        if (edges & beRight)
            lines.append({{cr.Right - 1 - i, cr.Top}, {cr.Right - 1 - i, cr.Bottom - 1}});
        if (edges & beBottom)
            lines.append({{cr.Left, cr.Bottom - 1 - i}, {cr.Right - 1, cr.Bottom - 1 - i}});
    }
    return lines;
}

// Fills first and frames second, so the frame lies on top of the fill. Opacity is carried in the
// alpha of the gradient and frame colours; the painter's own opacity is not touched.
void PaintBackground(QPainter &canvas, const TRect &cr, const TBackgroundPass &pass)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.translate(pixelCentre, pixelCentre);

    // QRectF takes a width and a height, and Right and Bottom serve as these only because the
    // client rectangle starts at (0, 0).
    const QRectF fillRect(cr.Left, cr.Top, cr.Right, cr.Bottom);
    const QBrush brush(gradientOver(fillRect, pass.GradientMode, ToQColor(pass.StartColor, pass.Opacity),
                                    ToQColor(pass.EndColor, pass.Opacity)));
    const QColor frameColor = ToQColor(pass.FrameColor, pass.Opacity);

    if (pass.BorderRadius > 0) {
        // One less than the size puts the far edges on the last pixel centres: for a width of 10
        // the outline runs from 0 to 9, which the half-pixel shift turns into 0.5 to 9.5.
        const QPainterPath outline =
            CreateRoundRectangle(QRectF(cr.Left, cr.Top, cr.Right - 1, cr.Bottom - 1), pass.BorderRadius);
        if (pass.Fill)
            canvas.fillPath(outline, brush);
        // A rounded outline is stroked whole or not at all: any non-empty set of edges draws all
        // four sides. Single edges are honoured only in the square branch below.
        if (pass.Frame && pass.Edges) {
            QPen pen(frameColor, qreal(pass.BevelWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            canvas.strokePath(outline, pen);
        }
    } else {
        if (pass.Fill)
            canvas.fillRect(fillRect, brush);
        if (pass.Frame) {
            // A square cap covers the end pixels of each line fully, so the
            // nested lines meet in solid corners.
            canvas.setPen(QPen(frameColor, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            for (const TFrameLine &line : FrameLines(cr, pass.Edges, pass.BevelWidth))
                canvas.drawLine(line.From, line.To);
        }
    }
    canvas.restore();
}

// With the default bevel and spacing of 1 each, a 100 by 30 client gives (2, 2, 98, 28). A very
// small client can give a rectangle whose Right is less than its Left.
TRect CaptionRect(const TRect &cr, int bevelWidth, int spacing)
{
    const int inset = bevelWidth + spacing;
    return {cr.Left + inset, cr.Top + inset, cr.Right - inset, cr.Bottom - inset};
}

// Starts from the centre on both axes and lets each case replace one coordinate, so a glyph at the
// left or right stays centred vertically and one at the top or bottom horizontally. The text size
// counts only where glyph and caption are placed together; the outermost placements ignore it.
QPoint GlyphPosition(const TGlyphPass &p)
{
    const TRect &cr = p.ClientRect;
    const int gw = p.GlyphSize.width();
    const int gh = p.GlyphSize.height();
    const int tw = p.TextSize.width();
    const int th = p.TextSize.height();
    const int bw = p.BevelWidth;
    const int sp = p.Spacing;
    int gx = (cr.Right - gw) / 2;
    int gy = (cr.Bottom - gh) / 2;

    switch (p.GlyphAlign) {
    case blGlyphLeft:
        switch (p.Alignment) {
        case taLeftJustify:
            gx = bw + cr.Left + sp;
            break;
        case taRightJustify:
            gx = cr.Right - gw - tw - 2 * (bw + sp);
            break;
        case taCenter:
            // Centres glyph, gap and text as one block. With Right 100, a glyph of 16, text of 40
            // and spacing 1, gx is 43 / 2 = 21; LayoutGlyph then starts the caption at 38, so the
            // block ends at 78.
            gx = (cr.Right - gw - tw - sp) / 2;
            break;
        }
        break;
    case blGlyphRight:
        switch (p.Alignment) {
        case taLeftJustify:
            gx = 2 * (bw + sp) + cr.Left + tw;
            break;
        case taRightJustify:
            gx = cr.Right - gw - bw - sp - p.Rules.ExtraRight;
            break;
        case taCenter:
            // Mirror of the left case: the same sizes give 45 / 2 + 40 = 62, so the caption ends
            // at 61 and the glyph at 78.
            gx = (cr.Right - gw - tw + sp) / 2 + tw;
            break;
        }
        break;
    case blGlyphTop:
        switch (p.VerticalAlignment) {
        case taAlignTop:
            // With bevel and spacing 1 this is 4 under the panel's rule and 2 otherwise.
            gy = p.Rules.PanelTopRows ? 2 * (bw + sp) + cr.Top : bw + cr.Top + sp;
            break;
        case taAlignBottom:
            gy = cr.Bottom - gh - th - 2 * (bw + sp);
            break;
        case taVerticalCenter:
            gy = (cr.Bottom - gh - th - sp) / 2;
            break;
        }
        break;
    case blGlyphBottom:
        switch (p.VerticalAlignment) {
        case taAlignTop:
            gy = p.Rules.PanelTopRows ? cr.Top + th + bw + sp : 2 * (bw + sp) + cr.Top + th;
            break;
        case taAlignBottom:
            gy = cr.Bottom - gh - bw - sp - p.Rules.ExtraBottom;
            break;
        case taVerticalCenter:
            gy = (cr.Bottom - gh - th + sp) / 2 + th;
            break;
        }
        break;
    case blGlyphCenter:
    case blTile:
        break;
    case blGlyphLeftMost:
        gx = bw + cr.Left + sp;
        break;
    case blGlyphRightMost:
        gx = cr.Right - gw - bw - sp - p.Rules.ExtraRight;
        break;
    case blGlyphTopMost:
        gy = bw + cr.Top + sp;
        break;
    case blGlyphBottomMost:
        gy = cr.Bottom - gh - bw - sp - p.Rules.ExtraBottom;
        break;
    }
    return {gx, gy};
}

// Expects the position before any press offset. Beside the text, the area runs from the client
// edge to the far side of the glyph: a left glyph at x = 21 and 16 wide stretches over 0 to 37 at
// full height.
TRect GlyphStretchRect(const TGlyphPass &p, QPoint pos)
{
    const TRect &cr = p.ClientRect;
    const int gw = p.GlyphSize.width();
    const int gh = p.GlyphSize.height();
    switch (p.GlyphAlign) {
    case blGlyphLeft:
        return {cr.Left, cr.Top, pos.x() + gw, cr.Bottom};
    case blGlyphRight:
        return {pos.x(), cr.Top, cr.Right, cr.Bottom};
    case blGlyphTop:
        return {cr.Left, cr.Top, cr.Right, pos.y() + gh};
    case blGlyphBottom:
        return {cr.Left, pos.y(), cr.Right, cr.Bottom};
    // The outermost placements take their extent from the glyph size alone, so bevel, spacing and
    // the computed position do not enter.
    case blGlyphLeftMost:
        return {cr.Left, cr.Top, gw, cr.Bottom};
    case blGlyphRightMost:
        return {cr.Right - gw, cr.Top, cr.Right, cr.Bottom};
    case blGlyphTopMost:
        return {cr.Left, cr.Top, cr.Right, gh};
    case blGlyphBottomMost:
        return {cr.Left, cr.Bottom - gh, cr.Right, cr.Bottom};
    case blGlyphCenter:
    case blTile:
        break;
    }
    return cr;
}

// The size check also guards the divisions below against zero.
QList<QPoint> GlyphTiles(const TRect &cr, QSize glyphSize)
{
    QList<QPoint> tiles;
    if (glyphSize.width() <= 0 || glyphSize.height() <= 0)
        return tiles;
    // The inclusive bound covers the remainder: a width of 100 with tiles of 16 gives seven
    // columns, at 0 to 96, the last one cut off by the edge. When the width is an exact multiple,
    // the last column starts on the edge itself.
    for (int i = 0; i <= cr.Right / glyphSize.width(); ++i) {
        for (int j = 0; j <= cr.Bottom / glyphSize.height(); ++j)
            tiles.append({glyphSize.width() * i, glyphSize.height() * j});
    }
    return tiles;
}

// Fills in usable values before the early return, so a control without a glyph still gets a
// complete caption layout.
TGlyphLayout LayoutGlyph(const TGlyphPass &p, const TRect &captionRect)
{
    TGlyphLayout layout;
    layout.CaptionRect = captionRect;
    layout.Alignment = p.Alignment;
    layout.VerticalAlignment = p.VerticalAlignment;
    layout.StretchRect = p.ClientRect;
    if (p.GlyphSize.isEmpty())
        return layout;

    QPoint pos = GlyphPosition(p);
    // The stretch rectangle is taken from the unshifted position, and neither stretched nor tiled
    // glyphs move when pressed.
    if (p.GlyphStretch)
        layout.StretchRect = GlyphStretchRect(p, pos);
    else if (p.GlyphAlign != blTile)
        pos += QPoint(p.PressOffset, p.PressOffset);
    layout.Position = pos;

    const int gw = p.GlyphSize.width();
    const int gh = p.GlyphSize.height();
    TRect &tr = layout.CaptionRect;
    // Only the four placements beside the text cut the caption rectangle, and they also turn the
    // alignment towards the glyph so that the text sits next to it. Centred, outermost and tiled
    // glyphs leave the caption as it was, so the text may lie over them.
    switch (p.GlyphAlign) {
    case blGlyphLeft:
        tr.Left = pos.x() + gw + p.Spacing;
        layout.Alignment = taLeftJustify;
        break;
    case blGlyphRight:
        tr.Right = pos.x() - p.Spacing;
        layout.Alignment = taRightJustify;
        break;
    case blGlyphTop:
        tr.Top = pos.y() + gh + p.Spacing;
        layout.VerticalAlignment = taAlignTop;
        break;
    case blGlyphBottom:
        tr.Bottom = pos.y() - p.Spacing;
        layout.VerticalAlignment = taAlignBottom;
        break;
    default:
        break;
    }
    return layout;
}

void PaintGlyph(QPainter &canvas, const QImage &glyph, const TGlyphPass &p, const TGlyphLayout &layout)
{
    if (glyph.isNull())
        return;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    // Stretching is tested before tiling, so a glyph with both settings is scaled once over the
    // whole client rectangle.
    if (p.GlyphStretch) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        canvas.drawImage(layout.StretchRect.toQRect(), glyph);
    } else if (p.GlyphAlign == blTile) {
        for (const QPoint &tile : GlyphTiles(p.ClientRect, glyph.size()))
            canvas.drawImage(tile, glyph);
    } else {
        canvas.drawImage(layout.Position, glyph);
    }
    canvas.restore();
}

// The right-to-left flag sets only the reading order; the alignment comes from the layout
// unchanged.
void PaintCaption(QPainter &canvas, const QString &caption, const TGlyphLayout &layout, bool enabled, bool wordWrap,
                  bool rightToLeft)
{
    DoDrawText(canvas, caption, layout.CaptionRect, enabled, layout.Alignment, layout.VerticalAlignment, wordWrap,
               rightToLeft ? DT_RTLREADING : 0);
}

// Fill and Frame keep their default of true; a caller that wants only one of them clears the other
// on the result.
TBackgroundPass BackgroundPass(const TLiteAppearance &a, TColor startColor, TColor endColor, TColor frameColor)
{
    TBackgroundPass pass;
    pass.StartColor = startColor;
    pass.EndColor = endColor;
    pass.FrameColor = frameColor;
    pass.Opacity = a.Opacity;
    pass.GradientMode = a.GradientMode;
    pass.BorderRadius = a.BorderRadius;
    pass.Edges = a.BevelEdges;
    pass.BevelWidth = a.BevelWidth;
    return pass;
}

// The caption is measured before the glyph is placed, because GlyphPosition needs the text size.
// Measuring uses the whole client rectangle, not the smaller caption rectangle, so with word wrap
// the line limit here is the full client width.
TCaptionLayout LayoutCaption(const QFont &font, const QPaintDevice *device, const TRect &cr, const QString &caption,
                             QSize glyphSize, const TLiteAppearance &a, const TGlyphRules &rules, int pressOffset)
{
    const TRect text =
        CalcTextLayout(font, device, cr, caption, CaptionFlags(a.Alignment, a.VerticalAlignment, a.WordWrap));

    TCaptionLayout layout;
    TGlyphPass &pass = layout.Pass;
    pass.ClientRect = cr;
    pass.GlyphSize = glyphSize;
    // The measured rectangle is anchored at (0, 0), so Right and Bottom are its width and height.
    pass.TextSize = QSize(text.Right, text.Bottom);
    pass.GlyphAlign = a.GlyphAlign;
    pass.GlyphStretch = a.GlyphStretch;
    pass.Spacing = a.Spacing;
    pass.BevelWidth = a.BevelWidth;
    pass.Alignment = a.Alignment;
    pass.VerticalAlignment = a.VerticalAlignment;
    pass.PressOffset = pressOffset;
    pass.Rules = rules;

    layout.Glyph = LayoutGlyph(pass, CaptionRect(cr, a.BevelWidth, a.Spacing));
    TRect &tr = layout.Glyph.CaptionRect;
    tr = {tr.Left + pressOffset, tr.Top + pressOffset, tr.Right + pressOffset, tr.Bottom + pressOffset};
    return layout;
}

// Draws from back to front; a different order would let the background cover the mark, the glyph
// or the text. Nothing is laid out again here, so layout has to match the control's current size,
// font and caption. The painter keeps the font, and the pen if a caption was drawn, after the
// call.
void PaintControl(QPainter &canvas, QWidget &control, const TLitePaint &paint, const QImage &glyph,
                  const TCaptionLayout &layout, const QString &caption, bool wordWrap)
{
    const TRect cr{0, 0, control.width(), control.height()};
    if (paint.ParentImage)
        DrawParentImage(&control, canvas);
    canvas.setFont(control.font());
    PaintBackground(canvas, cr, paint.Background);
    if (paint.DropDownMark)
        paintDropDownMark(canvas, cr, paint.TextColor);
    PaintGlyph(canvas, glyph, layout.Pass, layout.Glyph);
    if (paint.ShowCaption) {
        // DoDrawText takes the colour of an enabled caption from the pen; for a disabled one it
        // sets its own two colours.
        canvas.setPen(ToQColor(paint.TextColor));
        PaintCaption(canvas, caption, layout.Glyph, control.isEnabled(), wordWrap,
                     control.layoutDirection() == Qt::RightToLeft);
    }
}

} // namespace LiteUtils

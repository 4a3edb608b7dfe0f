/*
 * Paints the sign-in images in code, each on its own transparent canvas returned by value. The
 * login picture is the costly one: PrepareLoginPicture starts it on a worker thread, and
 * LoginPicture later takes that result or draws the picture itself. Both run the same drawing
 * function, which works on local objects and constants, so the result does not depend on the path
 * taken. The small glyphs are drawn directly when asked for.
 */
#include "SignInPictures.h"

#include "SignInRules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <future>

namespace SignInPictures {

namespace {

constexpr int PictureWidth = 480;
constexpr int PictureHeight = 265;

const QColor Navy(0x2B, 0x57, 0x9A);
const QColor Ink(0x4A, 0x55, 0x66);

// What differs in text and colour between the variants of the login picture; the motif is chosen
// separately in DrawLoginPicture.
struct TVariantLook
{
    QString Kind;
    QString Tagline;
    QString FirstField;
    QColor Accent;
};

TVariantLook LookOf(int appNameIdx)
{
    // Every index other than AppPos gets the second look, so an unknown one still yields a
    // complete picture.
    if (appNameIdx == SignInRules::AppPos)
        return {QStringLiteral("POS"), QStringLiteral("Point of Sale"), QStringLiteral("DATE"),
                QColor(0xDA, 0x6F, 0x29)};
    return {QStringLiteral("ERP"), QStringLiteral("Enterprise Resource Planning"),
            QStringLiteral("COMPANY"), QColor(0x2B, 0x8A, 0x6E)};
}

QImage Canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill they would show wherever nothing is
    // painted.
    image.fill(Qt::transparent);
    return image;
}

// Fine diagonal hatching over the whole picture, faint enough to read as
// texture rather than lines.
void PaintHatching(QPainter &p, const QRectF &area)
{
    // The clip and pen set here must not reach the painting that follows.
    p.save();
    p.setClipRect(area);
    p.setPen(QPen(QColor(0x2B, 0x57, 0x9A, 10), 1.0));
    // Each line rises at 45 degrees, so it starts a full height to the left to cover the upper
    // left corner: at height 265 the first runs from (-265, 265) to (0, 0).
    for (int x = -int(area.height()); x < area.width(); x += 9)
        p.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    p.restore();
}

// Fades from alpha 46 at the centre to 0 at the radius, so the disc shows no edge. The pen and
// brush stay changed afterwards; callers set their own before drawing on.
void PaintGlow(QPainter &p, QPointF centre, qreal radius, const QColor &colour)
{
    QRadialGradient glow(centre, radius);
    QColor inner = colour;
    inner.setAlpha(46);
    QColor outer = colour;
    outer.setAlpha(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

// A receipt with a bar code for the shop till.
void PaintReceipt(QPainter &p, const QRectF &box, const QColor &accent)
{
    QPainterPath paper;
    const qreal tooth = box.width() / 8;
    paper.moveTo(box.topLeft());
    paper.lineTo(box.topRight());
    paper.lineTo(box.right(), box.bottom());
    // The torn lower edge, from right to left: each pass goes up to a notch and back down to the
    // bottom line. At width 38 a tooth is 4.75 wide, and eight of them end exactly at the left
    // edge, where closing the path draws the left side.
    for (int i = 0; i < 8; ++i) {
        const qreal x = box.right() - (i + 0.5) * tooth;
        paper.lineTo(x, box.bottom() - tooth * 0.6);
        paper.lineTo(x - tooth * 0.5, box.bottom());
    }
    paper.closeSubpath();
    p.setPen(QPen(QColor(0x9A, 0xA6, 0xB6), 1.0));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawPath(paper);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xC2, 0xCF));
    const qreal left = box.left() + 6;
    // Each text line is 5 shorter than the one above: 26, 21 and 16 at width 38.
    for (int line = 0; line < 3; ++line)
        p.drawRoundedRect(QRectF(left, box.top() + 7 + line * 6, box.width() - 12 - line * 5, 2.5), 1, 1);
    // Alternate bars and gaps, in units scaled to the paper's width.
    static const int bars[] = {2, 1, 1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 3, 1, 1};
    int units = 0;
    for (const int bar : bars)
        units += bar;
    // The widths add up to 23 units, so at width 38 a unit is 26 / 23, about 1.13 pixels, and the
    // code spans the same width as the first text line.
    const qreal unit = (box.width() - 12) / units;
    qreal x = left;
    p.setBrush(accent);
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        // Even entries are bars and odd ones gaps; the count of entries is odd, so the code begins
        // and ends with a bar.
        if (i % 2 == 0)
            p.drawRect(QRectF(x, box.top() + 28, bars[i] * unit, box.height() - 40));
        x += bars[i] * unit;
    }
}

// Rising bars and a trend line for the back office.
void PaintChart(QPainter &p, const QRectF &box, const QColor &accent)
{
    p.setPen(QPen(QColor(0x9A, 0xA6, 0xB6), 1.0));
    p.drawLine(QPointF(box.left(), box.bottom()), box.bottomRight());
    static const qreal heights[] = {0.35, 0.55, 0.45, 0.75, 0.95};
    // The divisor and the loop's limit must both match the number of heights.
    const qreal step = box.width() / 5;
    p.setPen(Qt::NoPen);
    QPolygonF trend;
    for (int i = 0; i < 5; ++i) {
        const qreal h = box.height() * heights[i] * 0.8;
        const QRectF bar(box.left() + i * step + 2, box.bottom() - h, step - 4, h);
        QColor c = i == 4 ? accent : QColor(0xB8, 0xC2, 0xCF);
        p.setBrush(c);
        p.drawRoundedRect(bar, 1.5, 1.5);
        trend << QPointF(bar.center().x(), bar.top() - 5);
    }
    p.setPen(QPen(Navy, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(trend);
    p.setBrush(Navy);
    p.drawEllipse(trend.last(), 2.2, 2.2);
}

// Can run on a worker thread, so it paints on a QImage, which Qt allows outside the GUI thread,
// unlike a QPixmap. Keep widgets and changeable shared state out of it. The order of painting
// matters: background, glows, foot, then text and motif on top.
QImage DrawLoginPicture(int appNameIdx)
{
    const TVariantLook look = LookOf(appNameIdx);
    QImage image = Canvas({PictureWidth, PictureHeight});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(0, 0, PictureWidth, PictureHeight);

    // Light at the top, settling into the window colour at the foot, so the
    // picture runs on into the panel beneath it.
    QLinearGradient sky(0, 0, 0, PictureHeight);
    sky.setColorAt(0, QColor(0xFB, 0xFC, 0xFE));
    sky.setColorAt(0.55, QColor(0xF1, 0xF4, 0xF8));
    sky.setColorAt(1, QColor(0xE8, 0xE8, 0xE8));
    p.fillRect(all, sky);
    PaintHatching(p, all);
    PaintGlow(p, {430, 40}, 150, look.Accent);
    PaintGlow(p, {40, 250}, 170, Navy);
    // Painted after the hatching and glows, which would otherwise tint the lower edge and leave a
    // visible seam against the panel.
    QLinearGradient foot(0, PictureHeight - 50, 0, PictureHeight);
    foot.setColorAt(0, QColor(0xE8, 0xE8, 0xE8, 0));
    foot.setColorAt(1, QColor(0xE8, 0xE8, 0xE8));
    p.fillRect(QRectF(0, PictureHeight - 50, PictureWidth, 50), foot);

    // The word mark in the band above the entry fields.
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(34);
    bold.setBold(true);
    QFont light(bold);
    light.setBold(false);
    const qreal baseline = 56;
    qreal x = 24;
    p.setFont(bold);
    p.setPen(Navy);
    p.drawText(QPointF(x, baseline), QStringLiteral("VRN"));
    // The advance is measured, as the width depends on the font actually found; the trailing space
    // in the measured text makes the gap.
    x += QFontMetricsF(bold).horizontalAdvance(QStringLiteral("VRN ")) - 2;
    p.setFont(light);
    p.setPen(look.Accent);
    p.drawText(QPointF(x, baseline), look.Kind);
    x += QFontMetricsF(light).horizontalAdvance(look.Kind) + 12;
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(Ink);
    p.drawText(QPointF(x, baseline - 2), look.Tagline);

    QLinearGradient rule(24, 0, 448, 0);
    rule.setColorAt(0, look.Accent);
    QColor fade = look.Accent;
    fade.setAlpha(0);
    rule.setColorAt(1, fade);
    p.fillRect(QRectF(24, 64, 424, 2), rule);

    // Its right edge, 392 + 56 = 448, lines up with the end of the rule, and its foot at 58 stays
    // above the rule at 64.
    const QRectF motif(392, 18, 56, 40);
    if (appNameIdx == SignInRules::AppPos)
        PaintReceipt(p, QRectF(motif.left() + 12, motif.top() - 4, 38, 46), look.Accent);
    else
        PaintChart(p, motif, look.Accent);

    // Captions of the three entry rows, beside the fields of the window.
    QFont caption(QStringLiteral("Arial"));
    caption.setPixelSize(11);
    caption.setBold(true);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setFont(caption);
    p.setPen(Ink);
    const QString captions[] = {look.FirstField, QStringLiteral("USER ID"), QStringLiteral("PASSWORD")};
    // Tops of the rows in picture coordinates. Captions end at x = 122 and are centred in 37
    // pixels, so moving an entry field means changing these numbers too.
    const int rowTops[] = {75, 121, 166};
    for (int i = 0; i < 3; ++i)
        p.drawText(QRectF(0, rowTops[i], 122, 37), Qt::AlignRight | Qt::AlignVCenter, captions[i]);
    return image;
}

// Set and taken by the GUI thread only; the worker hands over through the
// future.
struct TPreparedPicture
{
    int AppNameIdx = -1;
    // Its valid() tells whether a picture is waiting; the index only says for which variant.
    std::future<QImage> Picture;
};

TPreparedPicture &Prepared()
{
    static TPreparedPicture prepared;
    return prepared;
}

} // namespace

QImage LoginPicture(int appNameIdx)
{
    TPreparedPicture &prepared = Prepared();
    // get() waits if the worker is still drawing, rethrows what it threw and leaves the future
    // invalid. A prepared picture therefore serves one call, and a later call draws afresh on the
    // calling thread. A different index leaves the prepared one in place.
    if (prepared.Picture.valid() && prepared.AppNameIdx == appNameIdx)
        return prepared.Picture.get();
    return DrawLoginPicture(appNameIdx);
}

void PrepareLoginPicture(int appNameIdx)
{
    // Replacing a future from std::async that was never taken waits for its worker to finish, so a
    // second call in a row can block here.
    Prepared() = {appNameIdx, std::async(std::launch::async, DrawLoginPicture, appNameIdx)};
}

QImage HeaderIcon()
{
    QImage image = Canvas({32, 28});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel position lets the one-pixel outline cover whole pixels and stay sharp under
    // antialiasing.
    const QRectF tile(7.5, 5.5, 17, 17);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x3C, 0x6E, 0xB8));
    fill.setColorAt(1, Navy);
    p.setPen(QPen(QColor(0x1F, 0x41, 0x76), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 3.5, 3.5);
    // A "V" of two strokes.
    QPainterPath v;
    v.moveTo(11.5, 9.5);
    v.lineTo(16, 18.5);
    v.lineTo(20.5, 9.5);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    return image;
}

QImage GearGlyph(int size, const QColor &color)
{
    QImage image = Canvas({size, size});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const qreal outer = size * 0.40;
    const qreal inner = size * 0.29;
    const int teeth = 8;
    QPainterPath gear;
    // Four points a tooth, 32 in all, 11.25 degrees apart. Points 1 and 2 of each four lie on the
    // outer radius, 0 and 3 on the inner; the half-step offset puts the first two at -5.625 and
    // 5.625 degrees, which makes the first rising flank.
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, root, a quarter of its pitch each.
        const qreal a = (i - 0.5) * 2 * M_PI / (teeth * 4);
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, size * 0.12, size * 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Subtracting the hole leaves the middle transparent, so whatever lies behind the glyph shows
    // through.
    p.drawPath(gear.subtracted(hole));
    return image;
}

QImage CloseGlyph(int size, const QColor &color)
{
    QImage image = Canvas({size, size});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin scales with the size, the stroke does not: at size 16 the cross runs from 4.8 to
    // 11.2 with a 1.6 pen.
    const qreal m = size * 0.3;
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return image;
}

QImage SectionMark()
{
    QImage image = Canvas({8, 14});
    QPainter p(&image);
    // Whole-pixel edges need no antialiasing; 4 columns stay clear on the left and 1 on the right.
    p.fillRect(QRect(4, 1, 3, 12), Navy);
    return image;
}

QImage CheckBoxGlyph(bool checked, bool enabled)
{
    QImage image = Canvas({18, 18});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = enabled ? QColor(0x6A, 0x6A, 0x6A) : QColor(0xA8, 0xA8, 0xA8);
    const QRectF box(1.5, 1.5, 15, 15);
    p.setPen(QPen(frame, 1.0));
    // When checked, the box is filled with its frame colour, so the enabled state shows in the
    // fill too and the white tick stands out on either grey.
    p.setBrush(checked ? frame : QColor(Qt::white));
    p.drawRoundedRect(box, 2.5, 2.5);
    if (checked) {
        QPainterPath tick;
        tick.moveTo(5, 9.2);
        tick.lineTo(7.8, 12);
        tick.lineTo(13, 6.2);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return image;
}

} // namespace SignInPictures

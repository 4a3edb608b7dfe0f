/*
 * Paints small pictures in code, so no image files are needed. loadGlyph checks the index, lets
 * one of the paint functions draw on a transparent image and hands the result over as a pixmap;
 * messageIcon works apart from it and draws a coloured disc with a white mark at the size asked
 * for.
 */
#include "Glyphs.h"

#include <Exception.h>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vrn::common {

namespace {

constexpr int glyphSize = 16;
const QColor headerInk(0x5B, 0x58, 0x59);

// A window of whole pixels: a one-pixel outline (drawn on pixel centres so
// that it stays sharp) and a title bar two pixels thick.
void drawWindow(QPainter &p, const QRect &pixels)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(headerInk, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // QRect(3, 3, 10, 10) covers pixels 3 to 12. Moved in by half a pixel, the outline runs from
    // 3.5 to 12.5, and a pen one pixel wide then fills exactly the outermost pixels.
    p.drawRect(QRectF(pixels).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillRect(QRect(pixels.left(), pixels.top(), pixels.width(), 2), headerInk);
}

void paintMaximize(QPainter &p)
{
    drawWindow(p, QRect(3, 3, 10, 10));
}

void paintRestore(QPainter &p)
{
    const QRect front(2, 6, 9, 8);
    drawWindow(p, QRect(6, 2, 8, 8));
    // The front window hides what lies behind it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Painting transparent colour in the normal mode would change nothing, hence the Clear mode,
    // which erases. The area is one pixel larger on each side, leaving a gap around the front
    // window. The normal mode must be back before that window is drawn, or it would erase too.
    p.fillRect(front.adjusted(-1, -1, 1, 1), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawWindow(p, front);
}

void paintPopupHeader(QPainter &p)
{
    // A white rounded sheet with three text lines: a window that pops up.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 2.5));
    p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    p.drawLine(QPointF(5, 10.5), QPointF(9, 10.5));
}

} // namespace

void loadGlyph(QPixmap &picture, int index)
{
    // The range check relies on Maximize being the lowest index and PopupHeader the highest. A new
    // glyph needs a case below, or it comes out blank, and a new bound here if it lies outside. On
    // a refused index picture keeps what it held.
    if (index < int(GlyphIndex::Maximize) || index > int(GlyphIndex::PopupHeader))
        throw Exception(QStringLiteral("There is no glyph %1").arg(index));
    QImage image(glyphSize, glyphSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        switch (GlyphIndex(index)) {
        case GlyphIndex::Maximize:
            paintMaximize(p);
            break;
        case GlyphIndex::Restore:
            paintRestore(p);
            break;
        case GlyphIndex::PopupHeader:
            paintPopupHeader(p);
            break;
        }
    }
    picture = QPixmap::fromImage(image);
}

// Kinds 1, 2 and 3 have their own colours; every other number, 0 and negatives included, gets the
// "!" disc. An empty mark, left so by kind 1 alone, selects the drawn cross.
QImage messageIcon(int kind, int size)
{
    QColor disc;
    QString mark;
    switch (kind) {
    case 1:
        disc = QColor(0xD9, 0x3B, 0x3B);
        break;
    case 2:
        disc = QColor(0x2B, 0x57, 0x9A);
        mark = QStringLiteral("?");
        break;
    case 3:
        disc = QColor(0x2E, 0x86, 0xC1);
        mark = QStringLiteral("i");
        break;
    default:
        disc = QColor(0xE8, 0x9B, 0x1A);
        mark = QStringLiteral("!");
        break;
    }

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    if (mark.isEmpty()) {
        // The error's cross is drawn, not typed, so that it is the same in
        // every font.
        const qreal a = size * 0.32;
        // At size 32, a is 10.24 and b 21.76, so the cross is centred and grows with the disc.
        const qreal b = size - a;
        p.setPen(QPen(Qt::white, size / 9.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
        return image;
    }
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // A size in pixels ties the mark to the image and not to the screen's resolution: size 32
    // gives 21 pixels.
    font.setPixelSize(int(size * 0.68));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, mark);
    return image;
}

} // namespace vrn::common

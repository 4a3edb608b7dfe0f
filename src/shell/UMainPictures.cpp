/*
 * Paints the window's logos and button glyphs with QPainter onto images that start out fully
 * transparent. A logo takes its texts and colours from a variant number and its size from
 * VariantLogoSize, and the image collection is filled by drawing both logos once. Glyphs are drawn
 * in the caller's colour on a 16 pixel grid, where the position of a stroke decides whether it
 * looks sharp. Nothing is cached, so each call paints anew.
 */
#include "UMainPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>

#include <cmath>

namespace MainPictures {

namespace {

// The far ends of the two crosses follow from this size; the other glyphs use literal coordinates
// for a 16 pixel grid and would have to be redrawn if it changed.
constexpr int kGlyphSize = 16;

struct TLogoLook
{
    // Both texts are decoded as Latin-1 in VariantLogo, so they must stay within that character
    // set.
    const char *Mark;
    const char *Line;
    QColor Top;
    QColor Bottom;
};

TLogoLook LogoLook(int variant)
{
    if (variant == 0)
        return {"ERP", "Enterprise", QColor(0x4A, 0x86, 0xD0), QColor(0x2C, 0x5E, 0xA6)};
    // Any number other than 0 gets this look, so an unexpected variant still yields a logo.
    return {"POS", "Point of Sale", QColor(0xE6, 0x7A, 0x5E), QColor(0xC8, 0x4B, 0x52)};
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, leftovers would show around the
    // drawing.
    image.fill(Qt::transparent);
    return image;
}

// Ten points, 36 degrees apart, alternate between the two radii. The first lies at -90 degrees,
// which is up because y grows downwards: centre (7, 7.5) with outer 6 and inner 2.6 starts at (7,
// 1.5) and has its lowest notch at (7, 10.1).
QPainterPath starPath(const QPointF &centre, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QImage VariantLogo(int variant)
{
    const TLogoLook look = LogoLook(variant);
    const QSize size = VariantLogoSize();
    QImage image = blankImage(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The half pixel inset lets the one pixel outline fill pixels 0 to 29 exactly, the full height
    // of the logo.
    const QRectF mark(0.5, 0.5, 29, 29);
    QLinearGradient fill(mark.topLeft(), mark.bottomLeft());
    fill.setColorAt(0, look.Top);
    fill.setColorAt(1, look.Bottom);
    p.setPen(QPen(look.Bottom.darker(115), 1));
    p.setBrush(fill);
    p.drawRoundedRect(mark, 6, 6);
    QFont markFont(QStringLiteral("Arial"));
    markFont.setPixelSize(10);
    markFont.setBold(true);
    p.setFont(markFont);
    p.setPen(Qt::white);
    p.drawText(mark, Qt::AlignCenter, QString::fromLatin1(look.Mark));

    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(15);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0x4A, 0x47, 0x48));
    // The two text boxes end at 37 + 87 = 124 across and 17 + 13 = 30 down, so they must change
    // together with VariantLogoSize.
    p.drawText(QRect(37, 0, 87, 17), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("VRN"));
    QFont line(QStringLiteral("Arial"));
    line.setPixelSize(10);
    p.setFont(line);
    p.setPen(QColor(0x80, 0x7C, 0x7D));
    p.drawText(QRect(37, 17, 87, 13), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(look.Line));
    return image;
}

QSize VariantLogoSize()
{
    return {124, 30};
}

// The model belongs to owner and the items to the model, so the caller deletes neither.
QStandardItemModel *CreateImageCollection(QObject *owner)
{
    auto *collection = new QStandardItemModel(owner);
    for (const auto &[name, variant] : {std::pair{"VRNErp", 0}, std::pair{"VRNPos", 1}}) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        item->setData(VariantLogo(variant), Qt::DecorationRole);
        collection->appendRow(item);
    }
    return collection;
}

QColor HeaderGlyphColor()
{
    return {0x5B, 0x58, 0x59};
}

QImage FrameGlyph(TFrameGlyph glyph, const QColor &color)
{
    QImage image = blankImage(kGlyphSize, kGlyphSize);
    QPainter p(&image);
    // Straight strokes sit on pixel centres so that they stay one pixel wide.
    const QPen thin(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(thin);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case fgClose:
    case fgCloseTab: {
        p.setRenderHint(QPainter::Antialiasing);
        const double a = glyph == fgClose ? 4 : 5;
        const double b = kGlyphSize - a;
        p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
        break;
    }
    case fgMaximize:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        p.drawLine(QPointF(3.5, 4.5), QPointF(12.5, 4.5));
        break;
    case fgRestore:
        p.drawRect(QRectF(3.5, 6.5, 7, 6));
        p.drawLine(QPointF(3.5, 7.5), QPointF(10.5, 7.5));
        p.drawPolyline(QPolygonF({QPointF(5.5, 6.5), QPointF(5.5, 3.5), QPointF(12.5, 3.5), QPointF(12.5, 9.5),
                                  QPointF(10.5, 9.5)}));
        break;
    case fgMinimize:
        p.fillRect(QRect(4, 11, 8, 2), color);
        break;
    case fgLock: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 1.5));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse; the two lines carry it from y 6.5 down into the body.
        p.drawArc(QRectF(5, 2.5, 6, 8), 0, 180 * 16);
        p.drawLine(QPointF(5, 6.5), QPointF(5, 8));
        p.drawLine(QPointF(11, 6.5), QPointF(11, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
        p.fillRect(QRectF(7.5, 10.5, 1, 2.5), Qt::white);
        break;
    }
    case fgAddBookmark: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(starPath(QPointF(7, 7.5), 6, 2.6));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(10, 12, 6, 2), color);
        p.fillRect(QRect(12, 10, 2, 6), color);
        break;
    }
    case fgBookSetting: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(starPath(QPointF(4.5, 4.5), 4, 1.7));
        p.setRenderHint(QPainter::Antialiasing, false);
        // The first bar is short because the star takes the left side up to about x 8.3.
        p.fillRect(QRect(10, 3, 5, 2), color);
        p.fillRect(QRect(2, 9, 13, 2), color);
        p.fillRect(QRect(2, 13, 13, 2), color);
        break;
    }
    case fgEllipsis:
        for (int x : {3, 7, 11})
            p.fillRect(QRect(x, 10, 2, 2), color);
        break;
    }
    return image;
}

} // namespace MainPictures

/*
 * Paints two sample images in code, scaling every shape from the requested size.
 */
#include "Glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vrn {

QImage tickGlyph(int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared for the corners outside the disc to
    // be transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The half-pixel inset keeps the antialiased edge inside the image: at size 16 the disc runs
    // from 0.5 to 15.5.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    QPainterPath tick;
    tick.moveTo(size * 0.27, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.70);
    tick.lineTo(size * 0.75, size * 0.32);
    p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return image;
}

QImage pictureGlyph(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(1, QColor(0xD6, 0xEC, 0xFF));
    // The gradient covers the whole image, so no clearing is needed first. At 48 by 32 the sun is
    // centred at (36, 11.2) and the ground starts at y = 24.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC8, 0x30));
    p.drawEllipse(QPointF(width * 0.75, height * 0.35), height * 0.18, height * 0.18);
    p.setBrush(QColor(0x3C, 0x8D, 0x3C));
    p.drawRect(QRectF(0, height * 0.75, width, height * 0.25));
    return image;
}

} // namespace vrn

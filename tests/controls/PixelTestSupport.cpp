/*
 * Makes solid-colour images and counts exactly matching pixels, and fills a widget green in its
 * own paint event.
 */
#include "PixelTestSupport.h"

#include <QPainter>

QImage solidGlyph(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

int countPixels(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    // bottom() and right() are the last row and column inside the rect, so both loops include
    // them. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    }
    return n;
}

int countPixels(const QImage &image, QRgb colour)
{
    return countPixels(image, image.rect(), colour);
}

void GreenParent::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::green);
}

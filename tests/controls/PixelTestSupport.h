#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

// Pixel helpers shared by the controls' rendering tests.

// A glyph of one opaque colour.
QImage solidGlyph(int w, int h, QColor colour);

// Pixels of exactly that colour inside area (or the whole image).
int countPixels(const QImage &image, const QRect &area, QRgb colour);
int countPixels(const QImage &image, QRgb colour);

// Paints itself rather than through its palette, so that only a copy of its
// painting can put green into a child drawn alone.
class GreenParent : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override;
};

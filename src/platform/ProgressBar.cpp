/*
 * Paints the background in the palette's base colour and over it a bar whose length follows the
 * value's place between minimum and maximum.
 */
#include "ProgressBar.h"

#include <QPainter>

namespace vrn {

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setBarColor(const QColor &color)
{
    if (color == m_barColor)
        return;
    m_barColor = color;
    update();
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Base));

    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return;
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? area.width() : area.height();
    // Adding half the span rounds to the nearest pixel: value 1 of 0 to 200 on 100 pixels gives
    // (100 + 100) / 200 = 1.
    const int filled = int((done * length + span / 2) / span);
    if (filled <= 0)
        return;

    QRect bar = area;
    if (horizontal) {
        bar.setWidth(filled);
        // Inverting or a right-to-left layout anchors the bar right; both together cancel out.
        if (invertedAppearance() != (layoutDirection() == Qt::RightToLeft))
            bar.moveRight(area.right());
    } else {
        // A vertical bar grows from the bottom unless inverted.
        bar.setHeight(filled);
        if (!invertedAppearance())
            bar.moveBottom(area.bottom());
    }
    painter.fillRect(bar, m_barColor);
}

} // namespace vrn

/*
 * Supplies the colours and frame geometry of one tab style to the tab painter registry.
 * Registering hands over a new painter, and unregistering finds it again by its style number. The
 * colours are three fixed constants, except for the button colour taken from the palette.
 */
#include "UTabColorPainter.h"

#include <QPalette>

namespace {

const QColor White(0xFF, 0xFF, 0xFF);
const QColor LightGrey(0xF7, 0xF7, 0xF7);
const QColor FrameGrey(0xD8, 0xD8, 0xD8);

} // namespace

int TcxUltraFlatColorPainter::styleNumber() const
{
    return StyleNumber;
}

QString TcxUltraFlatColorPainter::styleName() const
{
    return QStringLiteral("UltraFlatColorTab");
}

QColor TcxUltraFlatColorPainter::tabBodyColor(bool active) const
{
    return active ? White : LightGrey;
}

QColor TcxUltraFlatColorPainter::pageColor() const
{
    return White;
}

QColor TcxUltraFlatColorPainter::tabRowColor() const
{
    return LightGrey;
}

vrn::TabFrameColors TcxUltraFlatColorPainter::mainTabFrameColors() const
{
    return {FrameGrey, FrameGrey};
}

QRect TcxUltraFlatColorPainter::tabsRegionFrameRect(const QRect &region) const
{
    // Two pixels come off the top and the bottom: a region of height 30 starting at 0 yields top 2
    // and height 26.
    return region.adjusted(0, 2, 0, -2);
}

QColor TcxUltraFlatColorPainter::tabsRegionFrameColor() const
{
    return FrameGrey;
}

std::array<QColor, 3> TcxUltraFlatColorPainter::tabsRowsDelimiterColors(bool mainTabRow,
                                                                         const QPalette &palette) const
{
    const QColor buttonFace = palette.color(QPalette::Button);
    // Only the place of the grey line differs: third for the main row, second otherwise.
    if (mainTabRow)
        return {buttonFace, buttonFace, FrameGrey};
    return {buttonFace, FrameGrey, buttonFace};
}

void RegisterTabColorPainter()
{
    vrn::registerTabPainter(std::make_unique<TcxUltraFlatColorPainter>());
}

void UnregisterTabColorPainter()
{
    vrn::unregisterTabPainter(TcxUltraFlatColorPainter::StyleNumber);
}

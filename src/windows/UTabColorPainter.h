#pragma once

#include "TabPainter.h"

// The shell's flat look of the tabs of its tabbed child-window area: the
// active tab white in a light grey frame, the others light grey.
class TcxUltraFlatColorPainter : public vrn::TabPainter
{
public:
    static constexpr int StyleNumber = 50;

    int styleNumber() const override;
    QString styleName() const override;

    QColor tabBodyColor(bool active) const override;
    QColor pageColor() const override;
    QColor tabRowColor() const override;
    vrn::TabFrameColors mainTabFrameColors() const override;
    QRect tabsRegionFrameRect(const QRect &region) const override;
    QColor tabsRegionFrameColor() const override;
    std::array<QColor, 3> tabsRowsDelimiterColors(bool mainTabRow,
                                                   const QPalette &palette) const override;
};

// Once at program start, before the main window exists, and once at the end.
void RegisterTabColorPainter();
void UnregisterTabColorPainter();

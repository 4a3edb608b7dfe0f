#pragma once

#include "vrnplatform_export.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QPalette;
class QTabBar;

namespace vrn {

// The two lines of the frame around the main (current) tab: light on its
// leading edges (left and top), shadow on the trailing one.
struct TabFrameColors
{
    QColor light;
    QColor shadow;
};

// A look of the tabs of a tab bar, selected by its style number. Sizes,
// layout, labels, close buttons and hot tracking stay the base style's; a
// painter only answers colours and the frames' places, so its answers can be
// checked without a window.
class VRNPLATFORM_EXPORT TabPainter
{
public:
    virtual ~TabPainter();

    virtual int styleNumber() const = 0;
    virtual QString styleName() const = 0;

    // The body of a tab; active is the main tab.
    virtual QColor tabBodyColor(bool active) const = 0;
    // The page behind the active tab (the area that the tab bar heads).
    virtual QColor pageColor() const = 0;
    // The empty part of the tab row.
    virtual QColor tabRowColor() const = 0;
    virtual TabFrameColors mainTabFrameColors() const = 0;
    // Where the frame of the tabs region lies within the region (the tab
    // row), and its colour. The tabs are painted over it, the row's empty
    // part around it.
    virtual QRect tabsRegionFrameRect(const QRect &region) const = 0;
    virtual QColor tabsRegionFrameColor() const = 0;
    // The three lines of the delimiter under a row of tabs, from the first to
    // the third, for the row that holds the main tab or another row.
    virtual std::array<QColor, 3> tabsRowsDelimiterColors(bool mainTabRow,
                                                           const QPalette &palette) const = 0;
};

// The painters of the process, used on the user interface thread only. A
// painter with the number of one registered before replaces it.
VRNPLATFORM_EXPORT void registerTabPainter(std::unique_ptr<TabPainter> painter);
// Tab bars that use it paint with their base style from then on.
VRNPLATFORM_EXPORT void unregisterTabPainter(int styleNumber);
// Null when no painter has the number.
VRNPLATFORM_EXPORT const TabPainter *tabPainter(int styleNumber);

// Paints the tab bar's tabs with the painter of that number from now on;
// false, and the tab bar left as it was, when there is none. A style of the
// tab bar's own stays underneath (and becomes owned by the painter's style),
// so its sizes and labels still count; applying another number later only
// switches the painter.
VRNPLATFORM_EXPORT bool applyTabPainter(QTabBar *tabBar, int styleNumber);

} // namespace vrn

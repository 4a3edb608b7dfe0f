#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <limits>

namespace vrn::common {

// Size of the message text word-wrapped at a width, as the font metrics
// measure it.
using TextMeasure = std::function<QSize(int width)>;

// Where the parts of a message dialog go, in client coordinates.
struct MessageLayout
{
    static constexpr int MinWidth = 360;
    static constexpr int MaxWidth = 720;
    static constexpr int MinHeight = 170;
    // Taller text scrolls inside its box.
    static constexpr int MaxTextHeight = 420;
    static constexpr int HeaderHeight = 28;
    static constexpr int Margin = 16;
    static constexpr int IconSize = 32;
    static constexpr int Gap = 12;
    static constexpr int ButtonWidth = 84;
    static constexpr int ButtonHeight = 26;
    static constexpr int ButtonSpacing = 6;
    static constexpr int DetailHeight = 160;
    // What an unfolded detail keeps on a screen too low for all of it.
    static constexpr int MinDetailHeight = 60;

    QSize size;
    QRect header;
    QRect icon;
    // The visible text box; textContent is the whole text wrapped at its width.
    QRect text;
    QSize textContent;
    // The answer buttons in the order asked for, flush right.
    QList<QRect> buttons;
    // Empty without a detail.
    QRect detailButton;
    // Empty while the detail is folded.
    QRect detail;
};

// The layout of a dialog showing the measured text beside the icon, with
// buttonCount answer buttons and, when hasDetail, the detail toggle and (when
// detailShown) the unfolded detail box below the buttons. The width fits the
// text between MinWidth and MaxWidth; the text wraps at the final width. The
// text box, then the detail, gets lower so that the dialog stays within
// maxHeight (the screen's), its buttons on it.
MessageLayout layoutMessage(const TextMeasure &measure, int buttonCount, bool hasDetail, bool detailShown,
                            int maxHeight = std::numeric_limits<int>::max());

} // namespace vrn::common

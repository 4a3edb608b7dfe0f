/*
 * Works out where each part of a message dialog goes. The width is settled first, from the text
 * and the button row; the text is then measured again at that width. Its height, cut to fit
 * maxHeight, places the body, the buttons and last the detail box, so each step needs the ones
 * before it.
 */
#include "MessageLayout.h"

#include <algorithm>

namespace vrn::common {

MessageLayout layoutMessage(const TextMeasure &measure, int buttonCount, bool hasDetail, bool detailShown,
                            int maxHeight)
{
    using L = MessageLayout;
    MessageLayout layout;
    buttonCount = std::max(buttonCount, 0);

    const int besideText = L::Margin + L::IconSize + L::Gap + L::Margin;
    const int widestText = L::MaxWidth - besideText;
    const int naturalText = std::min(measure(widestText).width(), widestText);
    // Three buttons take 32 + 252 + 12 = 296; the detail toggle adds 96, and the 392 then exceeds
    // MinWidth.
    int buttonRow = 2 * L::Margin + buttonCount * L::ButtonWidth + std::max(buttonCount - 1, 0) * L::ButtonSpacing;
    if (hasDetail)
        buttonRow += L::ButtonWidth + L::Gap;
    const int width = std::clamp(std::max(besideText + naturalText, buttonRow), L::MinWidth, L::MaxWidth);

    const int textWidth = width - besideText;
    // The final width may differ from the one measured first, and the wrapped height changes with
    // it.
    layout.textContent = measure(textWidth);
    const bool withDetail = hasDetail && detailShown;
    // What the dialog needs besides its body when the body decides its height.
    const int besideBody =
        L::HeaderHeight + 3 * L::Margin + L::ButtonHeight + (withDetail ? L::DetailHeight + L::Margin : 0);
    const int bodyRoom = maxHeight - besideBody;
    // With maxHeight 400 and the detail shown, besideBody is 278, so a text 500 high gets 122. The
    // IconSize floor holds even when bodyRoom is negative.
    const int textHeight = std::min({layout.textContent.height(), L::MaxTextHeight, std::max(bodyRoom, L::IconSize)});
    const int bodyHeight = std::max(textHeight, L::IconSize);

    // A short message leaves room below the header: the body is centred in it
    // and the buttons stay at the bottom.
    const int buttonsTop = std::max(L::HeaderHeight + L::Margin + bodyHeight + L::Margin,
                                    L::MinHeight - L::Margin - L::ButtonHeight);
    // A body 32 high has buttonsTop 128 and starts at 62; a tall one starts one Margin below the
    // header.
    const int bodyTop = L::HeaderHeight + (buttonsTop - L::HeaderHeight - bodyHeight) / 2;

    layout.header = QRect(0, 0, width, L::HeaderHeight);
    layout.icon = QRect(L::Margin, bodyTop + (bodyHeight - L::IconSize) / 2, L::IconSize, L::IconSize);
    layout.text = QRect(L::Margin + L::IconSize + L::Gap, bodyTop + (bodyHeight - textHeight) / 2, textWidth,
                        textHeight);

    int x = width - L::Margin - buttonCount * L::ButtonWidth - std::max(buttonCount - 1, 0) * L::ButtonSpacing;
    for (int i = 0; i < buttonCount; ++i) {
        layout.buttons.append(QRect(x, buttonsTop, L::ButtonWidth, L::ButtonHeight));
        x += L::ButtonWidth + L::ButtonSpacing;
    }

    int height = buttonsTop + L::ButtonHeight + L::Margin;
    if (hasDetail) {
        layout.detailButton = QRect(L::Margin, buttonsTop, L::ButtonWidth, L::ButtonHeight);
        if (detailShown) {
            // With maxHeight 250 and a short text, height is already 170, so the detail gets 64
            // instead of 160.
            const int detailHeight = std::clamp(maxHeight - height - L::Margin, L::MinDetailHeight, L::DetailHeight);
            layout.detail = QRect(L::Margin, height, width - 2 * L::Margin, detailHeight);
            height += detailHeight + L::Margin;
        }
    }
    layout.size = QSize(width, height);
    return layout;
}

} // namespace vrn::common

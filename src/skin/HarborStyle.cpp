/*
 * Paints a Qt widget style as a layer over Fusion: the proxy base supplies sizes and default
 * drawing, and the overrides take single elements out of its hands. The colour constants feed both
 * the palette and the painting code, so a changed constant reaches both. In drawPrimitive and
 * drawControl a case that has painted its element returns, while one that breaks falls through to
 * the base call at the end; drawComplexControl works the other way round, base first and a frame
 * on top. Two process-wide flags hold the registration state that the style plugin asks for before
 * it creates a style.
 */
#include "HarborStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtPlugin>

// Qt builds this symbol from a fixed prefix and the plugin's class name, so renaming
// HarborStylePlugin means changing it here and in Register. It has to stay outside the unnamed
// namespace, which would give it internal linkage.
extern const QStaticPlugin qt_static_plugin_HarborStylePlugin();

namespace {

// One blue-grey family around the header blue of the shell's windows.
const QColor kAccent(0x2B, 0x57, 0x9A);
const QColor kInk(0x1F, 0x2A, 0x37);
const QColor kInkDisabled(0x9A, 0xA5, 0xB3);
const QColor kWindow(0xF3, 0xF5, 0xF8);
const QColor kAlternate(0xF4, 0xF7, 0xFB);
const QColor kButton(0xE9, 0xED, 0xF2);
const QColor kLine(0xB8, 0xC3, 0xD1);
const QColor kLineSoft(0xD3, 0xDA, 0xE4);
const QColor kHeaderTop(0xF0, 0xF3, 0xF7);
const QColor kHeaderBottom(0xE1, 0xE7, 0xEF);
const QColor kHeaderPressed(0xD2, 0xDC, 0xE9);
const QColor kHover(0xE3, 0xEB, 0xF6);
const QColor kInactiveSelection(0xC9, 0xD6, 0xEA);
const QColor kMenuSelection(0xDA, 0xE4, 0xF2);
const QColor kTabIdle(0xE4, 0xE9, 0xF0);

// Follows Register and Unregister up and down, and decides whether the plugin hands out styles.
bool registered = false;
// Goes up once and is not reset by Unregister, so that Register, Unregister, Register adds the
// plugin to Qt's list a single time.
bool pluginAdded = false;

// Fusion draws a tab's bottom edge, our selected tab shows its top line, so
// the edge that the bar's position makes the outer one.
QRect accentLine(const QRect &tab, QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        // QRect::bottom() is the last row inside the rect, so a tab with top 0 and height 30 has
        // bottom 29 and the line covers rows 28 and 29.
        return QRect(tab.left(), tab.bottom() - 1, tab.width(), 2);
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return QRect(tab.left(), tab.top(), 2, tab.height());
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return QRect(tab.right() - 1, tab.top(), 2, tab.height());
    default:
        return QRect(tab.left(), tab.top(), tab.width(), 2);
    }
}

} // namespace

// The proxy takes ownership of the Fusion style passed to it.
HarborStyle::HarborStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void HarborStyle::Register()
{
    // The factory offers no way to take a plugin back; Unregister only makes
    // this one refuse.
    if (!pluginAdded) {
        qRegisterStaticPluginFunction(qt_static_plugin_HarborStylePlugin());
        pluginAdded = true;
    }
    // Outside the condition, so that a call after Unregister turns the skin on again although the
    // plugin is already in the list.
    registered = true;
}

void HarborStyle::Unregister()
{
    registered = false;
}

bool HarborStyle::IsRegistered()
{
    return registered;
}

QPalette HarborStyle::Palette()
{
    // The two-colour constructor derives a complete palette first, which leaves no role unset; the
    // calls below then replace single roles.
    QPalette palette(kButton, kWindow);
    // Writes one role in the Active, Inactive and Disabled groups at once. The settings for a
    // single group further down must therefore come after these calls, or they would be
    // overwritten.
    const auto all = [&palette](QPalette::ColorRole role, const QColor &color) {
        palette.setColor(QPalette::All, role, color);
    };
    all(QPalette::WindowText, kInk);
    all(QPalette::Text, kInk);
    all(QPalette::ButtonText, kInk);
    all(QPalette::BrightText, Qt::white);
    all(QPalette::Base, Qt::white);
    all(QPalette::AlternateBase, kAlternate);
    all(QPalette::Window, kWindow);
    all(QPalette::Button, kButton);
    all(QPalette::Light, Qt::white);
    all(QPalette::Midlight, kLineSoft);
    all(QPalette::Mid, kLine);
    all(QPalette::Dark, QColor(0x8A, 0x99, 0xAD));
    all(QPalette::Shadow, QColor(0x5E, 0x6E, 0x84));
    all(QPalette::Highlight, kAccent);
    all(QPalette::HighlightedText, Qt::white);
    all(QPalette::Link, kAccent);
    all(QPalette::LinkVisited, QColor(0x5B, 0x4A, 0x8A));
    all(QPalette::ToolTipBase, Qt::white);
    all(QPalette::ToolTipText, kInk);
    all(QPalette::PlaceholderText, QColor(0x7A, 0x88, 0x99));
    // A selection in a window without focus stays readable but steps back.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kInactiveSelection);
    // The inactive band is pale, and the white text set for all groups above would hardly show on
    // it.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, kInk);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::HighlightedText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, kInkDisabled);
    palette.setColor(QPalette::Disabled, QPalette::Base, kWindow);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xA9, 0xB7, 0xCB));
    return palette;
}

QPalette HarborStyle::standardPalette() const
{
    return Palette();
}

// Replaces the palette passed in as a whole instead of adjusting it, so colours set in it
// beforehand are lost.
void HarborStyle::polish(QPalette &palette)
{
    palette = Palette();
}

void HarborStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect: {
        // Solid and in the accent colour, so the cell or button with the
        // keyboard is seen at a glance.
        // On a selected cell, which is the accent already, it turns white.
        const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
        // An option of another type or without a valid background counts as not on the accent.
        // Comparing rgb() leaves the alpha of the two colours out of it.
        const bool onAccent = focus && focus->backgroundColor.isValid()
                              && focus->backgroundColor.rgb() == kAccent.rgb();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(onAccent ? QColor(Qt::white) : kAccent, 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size,
        // hence the cut by one. A 20 by 10 option rect becomes 19 by 9, and its outline covers
        // columns 0 to 19 and rows 0 to 9, just inside the widget's area.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    case PE_FrameLineEdit: {
        // A disabled field keeps the plain frame even if its state still carries the focus flag.
        const bool focused = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_Enabled);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(focused ? kAccent : kLine);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        if (focused) {
            QColor inner = kAccent;
            inner.setAlpha(90);
            painter->setPen(inner);
            // The second, translucent ring lies directly inside the first: for a 20 by 10 field it
            // runs over columns 1 to 18 and rows 1 to 8.
            painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
        return;
    }
    case PE_PanelItemViewItem:
    case PE_PanelItemViewRow: {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (!item)
            break;
        // Tested before the hover state, so a selected cell under the mouse keeps its selection
        // colour.
        if (item->state.testFlag(State_Selected)) {
            // The whole cell, so a selected grid row is one band; Fusion
            // would fill only behind the text.
            const QPalette::ColorGroup group = !item->state.testFlag(State_Enabled) ? QPalette::Disabled
                                               : item->state.testFlag(State_Active) ? QPalette::Active
                                                                                    : QPalette::Inactive;
            // The brush comes from the item's palette and not from kAccent, so a view with its own
            // highlight keeps it and the group chosen above takes effect.
            painter->fillRect(option->rect, item->palette.brush(group, QPalette::Highlight));
            return;
        }
        if (item->state.testFlag(State_MouseOver) && item->state.testFlag(State_Enabled)) {
            // The base has to draw first, because the hover colour is laid over its result. At
            // alpha 160 of 255 about 37 percent of what lies under a cell still shows, while a row
            // is covered completely.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            QColor hover = kHover;
            hover.setAlpha(element == PE_PanelItemViewRow ? 255 : 160);
            painter->fillRect(option->rect, hover);
            return;
        }
        break;
    }
    case PE_PanelMenu:
    case PE_FrameMenu:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The panel is filled and framed; the frame element alone must not fill, or it would wipe
        // out what is already drawn inside it.
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, Qt::white);
        painter->setPen(kLine);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void HarborStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case CE_HeaderSection:
    case CE_HeaderEmptyArea: {
        const QRect r = option->rect;
        // The empty area beside the sections cannot be pressed, so its state is not looked at.
        const bool pressed = element == CE_HeaderSection && option->state.testFlag(State_Sunken);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (pressed) {
            painter->fillRect(r, kHeaderPressed);
        } else {
            QLinearGradient fill(r.topLeft(), r.bottomLeft());
            fill.setColorAt(0, kHeaderTop);
            fill.setColorAt(1, kHeaderBottom);
            painter->fillRect(r, fill);
        }
        painter->setPen(kLine);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (element == CE_HeaderSection) {
            painter->setPen(kLineSoft);
            // Ends one row early to leave the darker bottom line unbroken: in a header 24 pixels
            // high the separator takes rows 0 to 22 and row 23 stays with the line.
            painter->drawLine(r.topRight(), r.bottomRight() - QPoint(0, 1));
        }
        painter->restore();
        return;
    }
    case CE_TabBarTabShape: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab)
            break;
        const bool selected = tab->state.testFlag(State_Selected);
        const bool hover = tab->state.testFlag(State_MouseOver) && tab->state.testFlag(State_Enabled);
        // Unselected tabs sit two pixels lower, as Fusion's do.
        const QRect r = selected ? tab->rect : tab->rect.adjusted(0, 2, 0, 0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(r, selected ? QColor(Qt::white) : hover ? kHover : kTabIdle);
        painter->setPen(kLine);
        painter->setBrush(Qt::NoBrush);
        // The selected tab's rectangle keeps its full height, which puts the lower edge one pixel
        // below the tab: with top 0 and height 30 it falls on row 30, not 29. No line then closes
        // the tab within its own rect.
        painter->drawRect(r.adjusted(0, 0, -1, selected ? 0 : -1));
        // Comes last because it covers part of the outline just drawn.
        if (selected)
            painter->fillRect(accentLine(r, tab->shape), kAccent);
        painter->restore();
        return;
    }
    case CE_MenuItem:
    case CE_MenuBarItem: {
        // A lighter selection than the grids', in ink rather than white, so a
        // menu reads as a list and not as a chosen row.
        if (!option->state.testFlag(State_Selected) || !option->state.testFlag(State_Enabled))
            break;
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // The option is const and belongs to the caller, so the colours are changed in a copy
            // that lives only for this one base call.
            QStyleOptionMenuItem copy(*item);
            copy.palette.setColor(QPalette::Highlight, kMenuSelection);
            copy.palette.setColor(QPalette::HighlightedText, kInk);
            // A menu bar item gets the same pale colour and ink in two further roles, so the base
            // finds them there as well as in the highlight roles.
            if (element == CE_MenuBarItem) {
                copy.palette.setColor(QPalette::Window, kMenuSelection);
                copy.palette.setColor(QPalette::ButtonText, kInk);
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void HarborStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                     const QWidget *widget) const
{
    // Must run first, since the frame and the separator below are painted over its result. Boxes
    // under 4 pixels in either direction keep the base's look alone.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ComboBox || option->rect.width() < 4 || option->rect.height() < 4)
        return;
    // Fusion outlines the arrow button in its own darker line; the box gets
    // the line edits' frame instead, so a field with a list reads as one.
    const bool focused = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_Enabled);
    const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(focused ? kAccent : kLine);
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->drawRect(r);
    if (arrow.isValid()) {
        painter->setPen(kLineSoft);
        // On the button's own edge: an editable box's field is a child
        // widget that paints over everything left of it.
        const int x = option->direction == Qt::RightToLeft ? arrow.right() : arrow.left();
        painter->drawLine(x, r.top() + 1, x, r.bottom() - 1);
    }
    painter->restore();
}

// SkinPackage resolves this exact name and calls it without arguments or result, so name and
// signature have to change there too.
void HarborStyleRegister()
{
    HarborStyle::Register();
}

void HarborStyleUnregister()
{
    HarborStyle::Unregister();
}

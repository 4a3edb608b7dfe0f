#include "TabPainter.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>
#include <vector>

namespace vrn {

namespace {

std::vector<std::unique_ptr<TabPainter>> &painters()
{
    static std::vector<std::unique_ptr<TabPainter>> registered;
    return registered;
}

auto findPainter(int styleNumber)
{
    return std::find_if(painters().begin(), painters().end(), [styleNumber](const auto &painter) {
        return painter->styleNumber() == styleNumber;
    });
}

enum class PageSide { Below, Above, Right, Left };

PageSide pageSide(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        return PageSide::Above;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        return PageSide::Right;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        return PageSide::Left;
    default:
        return PageSide::Below;
    }
}

// The frame stays open on the side that faces the page, so the main tab
// runs into it.
void paintMainTabFrame(QPainter *painter, const QRect &rect, PageSide page, const TabFrameColors &colors)
{
    const QRect left(rect.left(), rect.top(), 1, rect.height());
    const QRect top(rect.left(), rect.top(), rect.width(), 1);
    const QRect right(rect.right(), rect.top(), 1, rect.height());
    const QRect bottom(rect.left(), rect.bottom(), rect.width(), 1);
    if (page != PageSide::Left)
        painter->fillRect(left, colors.light);
    if (page != PageSide::Above)
        painter->fillRect(top, colors.light);
    if (page != PageSide::Right)
        painter->fillRect(right, colors.shadow);
    if (page != PageSide::Below)
        painter->fillRect(bottom, colors.shadow);
}

// One pixel at the trailing end of a tab is left unpainted so that the row
// beneath shows as a delimiter; not before the main tab, whose frame already
// delimits it.
QRect tabBody(const QStyleOptionTab &tab)
{
    if (tab.state.testFlag(QStyle::State_Selected)
        || tab.selectedPosition == QStyleOptionTab::NextIsSelected)
        return tab.rect;
    const PageSide page = pageSide(tab.shape);
    if (page == PageSide::Left || page == PageSide::Right)
        return tab.rect.adjusted(0, 0, 0, -1);
    if (tab.direction == Qt::RightToLeft)
        return tab.rect.adjusted(1, 0, 0, 0);
    return tab.rect.adjusted(0, 0, -1, 0);
}

// Paints a tab bar's row and tabs with a registered painter, everything else
// with the style beneath. The painter is looked up by number at each paint,
// so a painter unregistered while the bar lives is never reached.
class TabPainterStyle : public QProxyStyle
{
public:
    TabPainterStyle(QStyle *base, int styleNumber)
        : QProxyStyle(base)
        , m_styleNumber(styleNumber)
    {
    }

    void setStyleNumber(int styleNumber) { m_styleNumber = styleNumber; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const TabPainter *colors = element == PE_FrameTabBarBase ? tabPainter(m_styleNumber) : nullptr;
        if (!colors) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The base option names only the strip under the tabs; the region is
        // the whole row of the bar.
        const QRect row = qobject_cast<const QTabBar *>(widget) ? widget->rect() : option->rect;
        const QRect frame = colors->tabsRegionFrameRect(row);
        painter->save();
        painter->fillRect(frame, colors->tabsRegionFrameColor());
        painter->setClipRegion(QRegion(row).subtracted(QRegion(frame)), Qt::IntersectClip);
        painter->fillRect(row, colors->tabRowColor());
        painter->restore();
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *tab = element == CE_TabBarTabShape ? qstyleoption_cast<const QStyleOptionTab *>(option)
                                                       : nullptr;
        const TabPainter *colors = tab ? tabPainter(m_styleNumber) : nullptr;
        if (!colors) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool active = tab->state.testFlag(State_Selected);
        painter->fillRect(tabBody(*tab), colors->tabBodyColor(active));
        if (active)
            paintMainTabFrame(painter, tab->rect, pageSide(tab->shape), colors->mainTabFrameColors());
    }

private:
    int m_styleNumber;
};

} // namespace

TabPainter::~TabPainter() = default;

void registerTabPainter(std::unique_ptr<TabPainter> painter)
{
    if (!painter)
        return;
    const auto it = findPainter(painter->styleNumber());
    if (it != painters().end())
        *it = std::move(painter);
    else
        painters().push_back(std::move(painter));
}

void unregisterTabPainter(int styleNumber)
{
    const auto it = findPainter(styleNumber);
    if (it != painters().end())
        painters().erase(it);
}

const TabPainter *tabPainter(int styleNumber)
{
    const auto it = findPainter(styleNumber);
    return it != painters().end() ? it->get() : nullptr;
}

bool applyTabPainter(QTabBar *tabBar, int styleNumber)
{
    if (!tabPainter(styleNumber))
        return false;
    if (auto *current = dynamic_cast<TabPainterStyle *>(tabBar->style())) {
        current->setStyleNumber(styleNumber);
        tabBar->update();
        return true;
    }
    // The application's style is shared by every widget and must not become
    // ours, so a bar without a style of its own gets a fresh one of its kind.
    QStyle *base = tabBar->testAttribute(Qt::WA_SetStyle)
                       ? tabBar->style()
                       : QStyleFactory::create(QApplication::style()->name());
    auto *style = new TabPainterStyle(base, styleNumber);
    style->setParent(tabBar);
    // The row and the region frame are painted with the bar's base.
    tabBar->setDrawBase(true);
    tabBar->setStyle(style);
    return true;
}

} // namespace vrn

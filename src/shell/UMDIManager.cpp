#include "UMDIManager.h"

#include "TabPainter.h"
#include "UTabColorPainter.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>

namespace {

// Fixes the tab height and leaves every tab without its image.
class TTabStyle : public QProxyStyle
{
public:
    // On the application's style rather than the desktop's, so the tabs'
    // captions and buttons follow the skin.
    TTabStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab)
            result.setHeight(TMDIManager::TabHeight);
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
                QStyleOptionTab plain(*tab);
                plain.icon = QIcon();
                QProxyStyle::drawControl(element, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The shell's look of the tabs is registered from the program's start to
// its end, before any window exists.
const struct TTabPainterRegistration
{
    TTabPainterRegistration() { RegisterTabColorPainter(); }
    ~TTabPainterRegistration() { UnregisterTabColorPainter(); }
} kTabPainterRegistration;

} // namespace

TMDIManager::TMDIManager(QWidget *parent)
    : QMdiArea(parent)
{
    setViewMode(QMdiArea::TabbedView);
    setTabsMovable(true);
    setTabsClosable(true);
    setDocumentMode(true);
    FTabBar = findChild<QTabBar *>();
    if (FTabBar) {
        auto *style = new TTabStyle;
        style->setParent(this);
        FTabBar->setStyle(style);
        FTabBar->setIconSize(QSize(0, 0));
        FTabBar->setElideMode(Qt::ElideNone);
        // Each tab as wide as its caption, as many as fit in the row.
        FTabBar->setExpanding(false);
        vrn::applyTabPainter(FTabBar, TcxUltraFlatColorPainter::StyleNumber);
        connect(FTabBar, &QTabBar::currentChanged, this, &TMDIManager::UpdateTabs);
        connect(FTabBar, &QTabBar::tabMoved, this, &TMDIManager::UpdateTabs);
    }
    connect(this, &QMdiArea::subWindowActivated, this, &TMDIManager::UpdateTabs);
}

TMDIManager::~TMDIManager() = default;

void TMDIManager::SetMainFormCaption(const QString &caption)
{
    FMainFormCaption = caption;
    UpdateTabs();
}

QMdiSubWindow *TMDIManager::CurrentTab() const
{
    if (!FTabBar)
        return currentSubWindow();
    // The area numbers its tabs in the order in which it keeps its windows,
    // which follows the tabs when they are dragged.
    const QList<QMdiSubWindow *> windows = subWindowList(QMdiArea::CreationOrder);
    const int index = FTabBar->currentIndex();
    return index >= 0 && index < windows.size() ? windows.at(index) : nullptr;
}

QString TMDIManager::WindowCaption(const QString &mainFormCaption, const QString &childFormCaption)
{
    if (childFormCaption.isEmpty())
        return mainFormCaption;
    return QStringLiteral("[MainFormCaption] - [ChildFormCaption]")
        .replace(QStringLiteral("[MainFormCaption]"), mainFormCaption)
        .replace(QStringLiteral("[ChildFormCaption]"), childFormCaption);
}

void TMDIManager::UpdateTabs()
{
    if (FTabBar) {
        const int current = FTabBar->currentIndex();
        for (int i = 0; i < FTabBar->count(); ++i) {
            for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
                if (QWidget *button = FTabBar->tabButton(i, side))
                    button->setVisible(i == current);
            }
        }
    }
    // The current tab, not the active child: a dialog taking the focus leaves
    // the caption as it is.
    const QMdiSubWindow *child = CurrentTab();
    window()->setWindowTitle(WindowCaption(FMainFormCaption, child ? child->windowTitle() : QString()));
}

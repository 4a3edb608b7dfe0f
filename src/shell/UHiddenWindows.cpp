/*
 * Hides the program's visible top-level windows and remembers each with its window state, so that
 * destruction can bring them back. The constructor hides what is on screen, then an
 * application-wide event filter catches windows shown later. Both paths ask KeptInSight first and
 * end in Hide, which fills the list that the destructor walks.
 */
#include "UHiddenWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// How many windows stand above this one in its chain of owners.
int OwnerDepth(const QWidget *window)
{
    int depth = 0;
    for (const QWidget *owner = window->parentWidget(); owner; owner = owner->parentWidget())
        depth += owner->isWindow() ? 1 : 0;
    return depth;
}

// The walk starts at the window itself, so the kept window counts as its own and is spared.
bool OwnedBy(const QWidget *window, const QWidget *owner)
{
    for (const QWidget *at = window; at; at = at->parentWidget()) {
        if (at == owner)
            return true;
    }
    return false;
}

bool KeptInSight(const QWidget *window, const QWidget *keep)
{
    return (keep && OwnedBy(window, keep)) || window->isModal() || window->testAttribute(Qt::WA_ShowModal)
           || window->windowType() == Qt::ToolTip;
}

} // namespace

THiddenWindows::THiddenWindows(QWidget *keep)
    : FKeep(keep)
    , FActive(QApplication::activeWindow())
{
    // FActive is already taken here, because hiding windows changes which one is active. Sorting
    // by depth puts owners ahead in FHidden, the order in which the destructor shows them.
    QWidgetList windows = QApplication::topLevelWidgets();
    std::stable_sort(windows.begin(), windows.end(),
                     [](const QWidget *a, const QWidget *b) { return OwnerDepth(a) < OwnerDepth(b); });
    for (QWidget *window : std::as_const(windows)) {
        if (window->isVisible() && !KeptInSight(window, keep))
            Hide(window);
    }
    qApp->installEventFilter(this);
}

THiddenWindows::~THiddenWindows()
{
    // Goes first, or the filter would hide again the windows shown below.
    qApp->removeEventFilter(this);
    for (const THidden &hidden : std::as_const(FHidden)) {
        if (!hidden.Window)
            continue;
        hidden.Window->setWindowState(hidden.State);
        hidden.Window->show();
    }
    if (FActive && FActive->isVisible())
        FActive->activateWindow();
}

// Empties what the destructor works from, so it finds none of these windows to show.
void THiddenWindows::Release()
{
    FHidden.clear();
    FActive = nullptr;
}

void THiddenWindows::Hide(QWidget *window)
{
    // A window that shows again while hidden keeps its first entry, and with it the state it had
    // then.
    const bool known = std::any_of(FHidden.cbegin(), FHidden.cend(),
                                   [window](const THidden &hidden) { return hidden.Window == window; });
    if (!known)
        FHidden.append({window, window->windowState()});
    window->hide();
}

bool THiddenWindows::eventFilter(QObject *watched, QEvent *event)
{
    // The window has just been mapped; unmapped at once, before it has
    // painted anything, it never shows.
    if (event->type() == QEvent::ShowToParent && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && !KeptInSight(window, FKeep))
            Hide(window);
    }
    return false;
}

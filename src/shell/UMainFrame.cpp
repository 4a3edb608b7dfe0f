/*
 * Gives an existing main window its frame behaviour through three button connections and one event
 * filter shared by several objects. Presses on the header controls start a system move. Mouse
 * events of the native window are tested against the edge zones before the controls get them, and
 * may start a system resize instead. The native window is picked up at a Show event, so edge
 * resizing works from then on. FCursor mirrors the application-wide override cursor that this
 * object has pushed, and the two must change together.
 */
#include "UMainFrame.h"

#include "Desktop.h"
#include "LiteButton.h"
#include "LiteLabel.h"
#include "LitePanel.h"
#include "UICommon.h"
#include "UMDIManager.h"
#include "UMain.h"
#include "UMainPictures.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

namespace {

// Both comparisons in ResizeZone are strict: for a width of 100, x from 0 to 3 is the left zone
// and x from 93 to 99 the right one.
constexpr int kLeadingZone = 4;
constexpr int kTrailingZone = 8;

Qt::CursorShape CursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    // The diagonals are tested first because a corner sets two edges and would otherwise match the
    // horizontal case. Anything left over gets the vertical cursor, so callers must not pass an
    // empty set.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

TMainFrame::TMainFrame(TFMain &window)
    : QObject(&window)
    , FWindow(window)
{
    connect(window.BtnMaximize, &TLiteButton::OnClick, this, &TMainFrame::BtnMaximizeClick);
    connect(window.BtnMinimize, &TLiteButton::OnClick, this, &TMainFrame::BtnMinimizeClick);
    connect(window.BtnPgmClose, &TLiteButton::OnClick, this, &TMainFrame::BtnPgmCloseClick);
    for (QObject *handle : {static_cast<QObject *>(window.PnlMain), static_cast<QObject *>(window.PnlHeader),
                            static_cast<QObject *>(window.LblUser), static_cast<QObject *>(window.ImgHeaderIcon)})
        handle->installEventFilter(this);
    // The window system's window exists once the window is first shown.
    window.installEventFilter(this);
    if (QTabBar *tabs = static_cast<TMDIManager *>(window.MDIManager)->TabBar())
        tabs->installEventFilter(this);
}

TMainFrame::~TMainFrame()
{
    // Override cursors are a stack for the whole application. A push left behind here would keep
    // the resize cursor after the frame is gone.
    if (FCursor)
        QGuiApplication::restoreOverrideCursor();
}

Qt::Edges TMainFrame::ResizeZone(const QPoint &point, const QSize &size)
{
    const int x = point.x();
    const int y = point.y();
    const bool left = x < kLeadingZone;
    const bool top = y < kLeadingZone;
    const bool right = x > size.width() - kTrailingZone;
    const bool bottom = y > size.height() - kTrailingZone;
    if (left && top)
        return Qt::LeftEdge | Qt::TopEdge;
    if (right && top)
        return Qt::RightEdge | Qt::TopEdge;
    if (right && bottom)
        return Qt::RightEdge | Qt::BottomEdge;
    if (left && bottom)
        return Qt::LeftEdge | Qt::BottomEdge;
    // In a window too small for both zones the leading edge wins: at width 10, x = 3 lies in the
    // left zone and also past 10 - 8 = 2, and counts as left.
    if (left)
        return Qt::LeftEdge;
    if (top)
        return Qt::TopEdge;
    if (right)
        return Qt::RightEdge;
    if (bottom)
        return Qt::BottomEdge;
    return {};
}

QRect TMainFrame::MaximizedGeometry(const QRect &workArea)
{
    // A work area of 1920 x 1040 at the origin gives 1920 x 1041 at the same corner.
    return QRect(workArea.topLeft(), QSize(workArea.width(), workArea.height() + 1));
}

void TMainFrame::BtnMaximizeClick()
{
    FWindow.LockClientWindowUpdate();
    const auto unlock = qScopeGuard([this] { FWindow.UnlockClientWindowUpdate(); });
    const bool maximized = FWindow.windowState() & Qt::WindowMaximized;
    if (maximized) {
        FWindow.setWindowState(FWindow.windowState() & ~Qt::WindowMaximized);
        // The rectangle is still invalid if the window was maximized by other means than this
        // method. The change of state alone then decides where the window goes.
        if (FNormalGeometry.isValid())
            FWindow.setGeometry(FNormalGeometry);
    } else {
        FNormalGeometry = FWindow.geometry();
        // The geometry goes first: a geometry set afterwards would end the
        // maximized state. Without a window manager it is the geometry that
        // the window keeps.
        if (const QScreen *screen = FWindow.screen())
            FWindow.setGeometry(MaximizedGeometry(screen->availableGeometry()));
        FWindow.setWindowState(FWindow.windowState() | Qt::WindowMaximized);
    }
    // Picture 0 is the maximize symbol, 1 the restore symbol; a library
    // without them leaves the shell's own.
    const int index = maximized ? 0 : 1;
    // The flag still holds the state from before the switch, so a window that was just restored
    // gets the maximize symbol.
    QPixmap picture = QPixmap::fromImage(
        MainPictures::FrameGlyph(maximized ? MainPictures::fgMaximize : MainPictures::fgRestore));
    if (FWindow.Common)
        FWindow.Common->LoadGlyph(&picture, index);
    FWindow.BtnMaximize->SetGlyph(picture.toImage());
}

void TMainFrame::BtnMinimizeClick()
{
    FWindow.showMinimized();
}

void TMainFrame::BtnPgmCloseClick()
{
    FWindow.close();
}

bool TMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &FWindow) {
        // FHandle is a QPointer: if the native window is destroyed it becomes null, and the next
        // Show puts the filter on the new one. The event itself is left to the window.
        if (event->type() == QEvent::Show && !FHandle && FWindow.windowHandle()) {
            FHandle = FWindow.windowHandle();
            FHandle->installEventFilter(this);
        }
        return false;
    }
    if (watched == FHandle)
        return FrameWindowEvent(event);
    if (watched == static_cast<TMDIManager *>(FWindow.MDIManager)->TabBar())
        return event->type() == QEvent::ContextMenu && TabBarContextMenu(event);

    // This stands before the test for a maximized window, so that a double click can restore as
    // well as maximize.
    if (event->type() == QEvent::MouseButtonDblClick && watched == FWindow.PnlHeader) {
        BtnMaximizeClick();
        return true;
    }
    // A maximized window is not dragged; its presses go on to the control.
    if (event->type() != QEvent::MouseButtonPress || FWindow.isMaximized())
        return false;
    FWindow.activateWindow();
    FWindow.raise();
    vrn::processMessages();
    // A press with another button still activates and raises the window and is consumed, but
    // starts no move.
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        vrn::beginSystemMove(&FWindow);
    return true;
}

// Every mouse event of the window passes here before a control sees it, so
// the edges resize over whatever control lies under them.
bool TMainFrame::FrameWindowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held the movement belongs to a drag, so the cursor keeps its shape.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        // Being maximized counts as no edge, which also takes away a resize cursor that is still
        // showing.
        const Qt::Edges edges =
            FWindow.isMaximized() ? Qt::Edges() : ResizeZone(mouse->position().toPoint(), FWindow.size());
        ShowResizeCursor(edges);
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || FWindow.isMaximized())
            return false;
        const Qt::Edges edges = ResizeZone(mouse->position().toPoint(), FWindow.size());
        if (!edges)
            return false;
        BeginResize(edges, mouse->globalPosition().toPoint());
        // Consuming the press keeps the control under the edge from taking it as a click.
        return true;
    }
    // The override would otherwise stay on over the application's other windows.
    case QEvent::Leave:
        ShowResizeCursor({});
        return false;
    default:
        return false;
    }
}

void TMainFrame::ShowResizeCursor(Qt::Edges edges)
{
    if (!edges) {
        if (FCursor) {
            QGuiApplication::restoreOverrideCursor();
            FCursor.reset();
        }
        return;
    }
    const Qt::CursorShape shape = CursorFor(edges);
    if (FCursor == shape)
        return;
    // Changing replaces the top of the cursor stack instead of pushing again, so a single restore
    // is enough however often the shape changed.
    if (FCursor)
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    FCursor = shape;
}

void TMainFrame::BeginResize(Qt::Edges edges, const QPoint &cursor)
{
    vrn::beginSystemResize(&FWindow, edges, cursor);
}

// A right click on a tab makes it the active tab and opens the tab menu;
// on the empty part of the row or on a tab's button nothing opens.
bool TMainFrame::TabBarContextMenu(QEvent *event)
{
    const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
    QTabBar *tabs = static_cast<TMDIManager *>(FWindow.MDIManager)->TabBar();
    const QPoint point = menuEvent->pos();
    const int index = tabs->tabAt(point);
    if (index < 0)
        return true;
    for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        const QWidget *button = tabs->tabButton(index, side);
        // Tab buttons are children of the tab bar, so their geometry and the event's position
        // share one coordinate system.
        if (button && button->isVisible() && button->geometry().contains(point))
            return true;
    }
    // The tab is switched before the menu opens, so that the menu's commands find the clicked tab
    // active.
    tabs->setCurrentIndex(index);
    FWindow.MainPopup->popup(menuEvent->globalPos());
    return true;
}

/*
 * Moves and resizes windows by mouse, looks up the machine's IPv4 address and runs or drains the
 * event queue. A move or resize is first offered to the window system; if that declines, a
 * MouseFollower is put on the application as an event filter and works until the left button is
 * released. Draining uses a second filter that lives for one call. Both filters sit on the
 * application object, so it has to exist first.
 */
#include "Desktop.h"

#include <algorithm>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace vrn {

namespace {

// Moves the window with the mouse, or resizes it by the given edges, until
// the left button comes up; used where the window system offers no move or
// resize of its own (no window manager, offscreen).
class MouseFollower : public QObject
{
public:
    MouseFollower(QWidget *window, Qt::Edges edges, const QPoint &startCursor)
        : QObject(window)
        , m_window(window)
        , m_edges(edges)
        , m_startCursor(startCursor)
        , m_startGeometry(window->geometry())
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Widgets see the move after their window; following it once is
            // enough.
            if (watched->isWindowType() && m_window)
                follow(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            return false;
        case QEvent::MouseButtonRelease:
            // Deleted later because this filter is still running; deletion also takes it off the
            // application.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                deleteLater();
            return false;
        default:
            return false;
        }
    }

private:
    void follow(const QPoint &cursor)
    {
        // Measured from the start of the drag, not from the last event, so skipped moves and time
        // spent at the minimum size add no drift.
        const QPoint delta = cursor - m_startCursor;
        if (!m_edges) {
            m_window->move(m_startGeometry.topLeft() + delta);
            return;
        }
        const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
        QRect geometry = m_startGeometry;
        // QRect's right edge is left + width - 1. With left 100, right 399 and minimum width 200,
        // a drag of +150 asks for left 250 but gets min(250, 399 + 1 - 200) = 200, so the width
        // stops at 200 and the right edge stays put.
        if (m_edges & Qt::LeftEdge)
            geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() + 1 - minimum.width()));
        if (m_edges & Qt::RightEdge)
            geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum.width() - 1));
        if (m_edges & Qt::TopEdge)
            geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() + 1 - minimum.height()));
        if (m_edges & Qt::BottomEdge)
            geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height() - 1));
        m_window->setGeometry(geometry);
    }

    // Turns null when the window dies, and is tested before each follow.
    QPointer<QWidget> m_window;
    Qt::Edges m_edges;
    QPoint m_startCursor;
    QRect m_startGeometry;
};

class MouseInputDropper : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
            // True ends the event here; others, such as paint or key events, are delivered as
            // usual.
            return true;
        default:
            return false;
        }
    }
};

} // namespace

// Takes the first IPv4 address, in the system's order, of an interface that is up and not
// loopback.
QString localIPv4Address()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return QStringLiteral("127.0.0.1");
    QString address;
    for (const ifaddrs *entry = list; entry && address.isEmpty(); entry = entry->ifa_next) {
        // An interface can be listed without an address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

void beginSystemMove(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    // With the button already up no release would come to end the follower, and the window would
    // stick to the cursor.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    qApp->installEventFilter(new MouseFollower(window, {}, QCursor::pos()));
}

void beginSystemResize(QWidget *window, Qt::Edges edges, const QPoint &startCursor)
{
    if (!window)
        return;
    window = window->window();
    if (QWindow *handle = window->windowHandle(); handle && handle->startSystemResize(edges))
        return;
    qApp->installEventFilter(new MouseFollower(window, edges, startCursor));
}

void discardPendingMouseInput()
{
    // Events other than mouse ones still run their handlers during this call, so callers must
    // expect state to change.
    MouseInputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

void processMessages()
{
    QCoreApplication::processEvents();
}

} // namespace vrn

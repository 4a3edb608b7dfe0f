#include "Desktop.h"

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

// Moves the window with the mouse until the left button comes up; used where
// the window system offers no move of its own (no window manager,
// offscreen).
class MouseMoveFollower : public QObject
{
public:
    explicit MouseMoveFollower(QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_startCursor(QCursor::pos())
        , m_startWindow(window->pos())
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // Widgets see the move after their window; following it once is
            // enough.
            if (!watched->isWindowType())
                return false;
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_window) {
                const QPoint delta = mouse->globalPosition().toPoint() - m_startCursor;
                m_window->move(m_startWindow + delta);
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                deleteLater();
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_startCursor;
    QPoint m_startWindow;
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
            return true;
        default:
            return false;
        }
    }
};

} // namespace

QString localIPv4Address()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return QStringLiteral("127.0.0.1");
    QString address;
    for (const ifaddrs *entry = list; entry && address.isEmpty(); entry = entry->ifa_next) {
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
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    qApp->installEventFilter(new MouseMoveFollower(window));
}

void discardPendingMouseInput()
{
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

#include "WindowMessages.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <unordered_map>

namespace vrn {

namespace {

struct Registration
{
    QPointer<QObject> window;
    WindowMessageHandler *handler = nullptr;
};

QMutex registryMutex;
// Handles count up from 1 and are never handed out twice, so a stale handle
// kept by a module can never reach a window opened later.
WindowHandle lastHandle = 0;
std::atomic<WindowHandle> mainHandle{0};

std::unordered_map<WindowHandle, Registration> &registry()
{
    static std::unordered_map<WindowHandle, Registration> map;
    return map;
}

// The window and its handler when the handle is still registered and the
// window alive.
bool lookUp(WindowHandle handle, Registration &found)
{
    QMutexLocker lock(&registryMutex);
    const auto it = registry().find(handle);
    if (it == registry().end())
        return false;
    if (!it->second.window) {
        registry().erase(it);
        return false;
    }
    found = it->second;
    return true;
}

// Runs on the window's thread, where the handle is checked again: the window
// may have been unregistered or destroyed while the message waited.
LResult deliver(WindowHandle handle, quint32 message, WParam wParam, LParam lParam)
{
    Registration target;
    if (!lookUp(handle, target))
        return 0;
    return target.handler->handleWindowMessage(message, wParam, lParam);
}

} // namespace

WindowMessageHandler::~WindowMessageHandler() = default;

WindowHandle registerWindow(QObject *window, WindowMessageHandler *handler)
{
    if (!window || !handler)
        return 0;
    WindowHandle handle;
    {
        QMutexLocker lock(&registryMutex);
        handle = ++lastHandle;
        registry().emplace(handle, Registration{window, handler});
    }
    QObject::connect(window, &QObject::destroyed, [handle] { unregisterWindow(handle); });
    return handle;
}

void unregisterWindow(WindowHandle handle)
{
    {
        QMutexLocker lock(&registryMutex);
        registry().erase(handle);
    }
    WindowHandle expected = handle;
    mainHandle.compare_exchange_strong(expected, 0);
}

WindowHandle mainWindowHandle()
{
    return mainHandle.load();
}

void setMainWindowHandle(WindowHandle handle)
{
    mainHandle.store(handle);
}

LResult sendMessage(WindowHandle handle, quint32 message, WParam wParam, LParam lParam)
{
    Registration target;
    if (!lookUp(handle, target))
        return 0;
    QObject *window = target.window.data();
    if (!window)
        return 0;
    if (window->thread() == QThread::currentThread())
        return target.handler->handleWindowMessage(message, wParam, lParam);

    LResult result = 0;
    QMetaObject::invokeMethod(
        window, [&result, handle, message, wParam, lParam] {
            result = deliver(handle, message, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

bool postMessage(WindowHandle handle, quint32 message, WParam wParam, LParam lParam)
{
    Registration target;
    if (!lookUp(handle, target))
        return false;
    QObject *window = target.window.data();
    if (!window)
        return false;
    // Queued on the window itself: Qt drops the call with the window when it
    // is destroyed before the event is delivered.
    return QMetaObject::invokeMethod(
        window, [handle, message, wParam, lParam] { deliver(handle, message, wParam, lParam); },
        Qt::QueuedConnection);
}

} // namespace vrn

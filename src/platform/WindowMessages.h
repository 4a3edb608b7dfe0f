#pragma once

#include "vrnplatform_export.h"

#include <QtGlobal>

class QObject;

namespace vrn {

using WindowHandle = quintptr;
using WParam = quintptr;
using LParam = qintptr;
using LResult = qintptr;

// The first message number that windows of the system define for themselves.
inline constexpr quint32 WM_USER = 0x0400;

// A window that accepts messages by number. Handlers run on the user
// interface thread.
class VRNPLATFORM_EXPORT WindowMessageHandler
{
public:
    virtual ~WindowMessageHandler();
    virtual LResult handleWindowMessage(quint32 message, WParam wParam, LParam lParam) = 0;
};

// Gives a window a handle by which others reach it; the handle stays valid
// until unregistered or until the object is destroyed (whichever is first),
// and is never reused.
VRNPLATFORM_EXPORT WindowHandle registerWindow(QObject *window, WindowMessageHandler *handler);
VRNPLATFORM_EXPORT void unregisterWindow(WindowHandle handle);

// The handle of the application's main window (0 when there is none), for
// modules and the common services library that only know the application.
VRNPLATFORM_EXPORT WindowHandle mainWindowHandle();
VRNPLATFORM_EXPORT void setMainWindowHandle(WindowHandle handle);

// Delivers the message and returns the handler's result once it has run.
// From another thread it waits until the user interface thread has handled
// it. An unknown or gone handle answers 0.
VRNPLATFORM_EXPORT LResult sendMessage(WindowHandle handle, quint32 message, WParam wParam,
                                       LParam lParam);
// Queues the message for the window's thread and returns at once; safe from
// any thread. False when the handle is unknown.
VRNPLATFORM_EXPORT bool postMessage(WindowHandle handle, quint32 message, WParam wParam,
                                    LParam lParam);

} // namespace vrn

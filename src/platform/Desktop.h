#pragma once

#include "vrnplatform_export.h"

#include <QPoint>
#include <QString>

class QWidget;

namespace vrn {

// The address of the machine's first non-loopback IPv4 interface that is
// up, as text; "127.0.0.1" when there is none.
VRNPLATFORM_EXPORT QString localIPv4Address();

// Lets the user drag a frameless window by the pressed mouse button: through
// the window system's own move where it offers one, otherwise by following
// the mouse until the button is released.
VRNPLATFORM_EXPORT void beginSystemMove(QWidget *window);

// Lets the user resize a frameless window by the given edges with the
// pressed left button, from the cursor's global position at the press: the
// window system's own resize, otherwise following the mouse.
VRNPLATFORM_EXPORT void beginSystemResize(QWidget *window, Qt::Edges edges, const QPoint &startCursor);

// Delivers the user input that is waiting and drops its mouse events, so
// clicks made while the window was busy do nothing.
VRNPLATFORM_EXPORT void discardPendingMouseInput();

// Lets waiting events (paints, timers, input) be processed now.
VRNPLATFORM_EXPORT void processMessages();

} // namespace vrn

#pragma once

#include <QtGlobal>

// Milliseconds of a steady clock, wrapping every 49.7 days as the system's
// tick count does; differences are taken unsigned.
quint32 TickCount();

#pragma once

#include <QtGlobal>

#include <functional>

// Milliseconds of a steady clock, wrapping every 49.7 days as the system's
// tick count does; differences are taken unsigned.
quint32 TickCount();

// Where the main window reads the tick count; tests hand in their own clock.
using TTickSource = std::function<quint32()>;

// Whole seconds from startTick to nowTick, rounded half to even. The
// difference is taken modulo 2^32, so one wrap of the counter is harmless.
quint32 ElapsedSeconds(quint32 startTick, quint32 nowTick);

// The sale time check: true once more than leftSecond seconds have passed;
// a leftSecond of 0 is no limit.
bool SaleTimeOver(quint32 leftSecond, quint32 startTick, quint32 nowTick);

// FLeftSecond from the seconds the server says are left: 0 is no limit, a
// time that has run out already (below 0) is over at the first check, and
// more than 32 bits hold is the longest limit.
quint32 SaleLeftSecond(qint64 serverSeconds);

// Milliseconds from nowTick until the sale time check that ends the program:
// the first one, every intervalMs from startTick, that finds the time over.
// -1 without a limit.
qint64 SaleEndDelay(quint32 leftSecond, quint32 startTick, quint32 nowTick, quint32 intervalMs);

// Milliseconds from nowTick until the warning before the sale time ends,
// warnSeconds ahead of it: 0 when it is due already, -1 without a limit or
// once the time has run out.
qint64 SaleWarningDelay(quint32 leftSecond, quint32 startTick, quint32 nowTick, quint32 warnSeconds);

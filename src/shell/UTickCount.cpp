/*
 * Keeps time on a 32-bit millisecond counter and works out from it when a sale time limit ends.
 * Callers hold a start tick and pass it in with the current one. The end check compares rounded
 * seconds, and the two delay functions tell how long to wait until that check finds the time over
 * or the warning falls due.
 */
#include "UTickCount.h"

#include <algorithm>
#include <chrono>
#include <limits>

quint32 TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

// Whole seconds of a span in milliseconds, rounded half to even.
qint64 RoundedSeconds(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    const qint64 rest = ms % 1000;
    if (rest > 500 || (rest == 500 && seconds % 2 == 1))
        return seconds + 1;
    return seconds;
}

} // namespace

quint32 ElapsedSeconds(quint32 startTick, quint32 nowTick)
{
    return quint32(RoundedSeconds(qint64(quint32(nowTick - startTick))));
}

bool SaleTimeOver(quint32 leftSecond, quint32 startTick, quint32 nowTick)
{
    return leftSecond != 0 && ElapsedSeconds(startTick, nowTick) > leftSecond;
}

quint32 SaleLeftSecond(qint64 serverSeconds)
{
    if (serverSeconds < 0)
        return 1;
    return quint32(std::min<qint64>(serverSeconds, std::numeric_limits<quint32>::max()));
}

qint64 SaleEndDelay(quint32 leftSecond, quint32 startTick, quint32 nowTick, quint32 intervalMs)
{
    if (leftSecond == 0 || intervalMs == 0)
        return -1;
    // Starts at the last check within the limit and steps on until SaleTimeOver would agree. With
    // 10 seconds and checks every 100 ms, 10500 ms still rounds to 10, so the end is at 10600.
    qint64 checks = qint64(leftSecond) * 1000 / intervalMs;
    while (RoundedSeconds(checks * intervalMs) <= leftSecond)
        ++checks;
    const qint64 elapsedMs = qint64(quint32(nowTick - startTick));
    return std::max<qint64>(checks * intervalMs - elapsedMs, 0);
}

qint64 SaleWarningDelay(quint32 leftSecond, quint32 startTick, quint32 nowTick, quint32 warnSeconds)
{
    if (leftSecond == 0)
        return -1;
    const qint64 elapsedMs = qint64(quint32(nowTick - startTick));
    const qint64 endMs = qint64(leftSecond) * 1000;
    if (elapsedMs >= endMs)
        return -1;
    const qint64 warnAtMs = endMs - qint64(warnSeconds) * 1000;
    return warnAtMs > elapsedMs ? warnAtMs - elapsedMs : 0;
}

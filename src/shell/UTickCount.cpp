/*
 * Measures sale time on a wrapping 32-bit millisecond counter. SaleTimeOver compares rounded
 * seconds and SaleWarningDelay exact milliseconds: with a limit of 10, the delay is -1 from 10000
 * ms, while the time is over from 10501 ms.
 */
#include "UTickCount.h"

#include <chrono>

quint32 TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

quint32 ElapsedSeconds(quint32 startTick, quint32 nowTick)
{
    const quint32 elapsed = nowTick - startTick;
    const quint32 seconds = elapsed / 1000;
    const quint32 rest = elapsed % 1000;
    // 1500 ms gives 2, and 2500 ms gives 2 as well.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1))
        return seconds + 1;
    return seconds;
}

bool SaleTimeOver(quint32 leftSecond, quint32 startTick, quint32 nowTick)
{
    return leftSecond != 0 && ElapsedSeconds(startTick, nowTick) > leftSecond;
}

qint64 SaleWarningDelay(quint32 leftSecond, quint32 startTick, quint32 nowTick, quint32 warnSeconds)
{
    if (leftSecond == 0)
        return -1;
    const qint64 elapsedMs = qint64(quint32(nowTick - startTick));
    // Widened first, since the product can exceed 32 bits.
    const qint64 endMs = qint64(leftSecond) * 1000;
    if (elapsedMs >= endMs)
        return -1;
    // Negative when warnSeconds exceeds the limit, which makes the warning due at once.
    const qint64 warnAtMs = endMs - qint64(warnSeconds) * 1000;
    return warnAtMs > elapsedMs ? warnAtMs - elapsedMs : 0;
}

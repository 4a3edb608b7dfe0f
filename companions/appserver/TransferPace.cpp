/*
 * Measures a transfer window by window: bytes moved reduce what the window owes, and paying it off
 * opens the next.
 */
#include "TransferPace.h"

#include <algorithm>

namespace vrn::appserver {

// 1000 bytes per second over 500 ms give a quota of 500.
TransferPace::TransferPace(std::size_t minBytesPerSecond, std::chrono::milliseconds window)
    : m_quota(std::max<std::size_t>(1, minBytesPerSecond * std::size_t(window.count()) / 1000))
    , m_window(window)
{
}

void TransferPace::start(std::size_t total, Clock::time_point now)
{
    m_left = total;
    openWindow(now);
}

void TransferPace::advance(std::size_t bytes, Clock::time_point now)
{
    // Capped so that the unsigned remainder cannot wrap.
    bytes = std::min(bytes, m_left);
    m_left -= bytes;
    if (bytes < m_owed) {
        m_owed -= bytes;
        return;
    }
    openWindow(now);
}

void TransferPace::openWindow(Clock::time_point now)
{
    m_owed = std::min(m_quota, m_left);
    m_deadline = m_left == 0 ? Clock::time_point::max() : now + m_window;
}

} // namespace vrn::appserver

#pragma once

#include <chrono>
#include <cstddef>

namespace vrn::appserver {

// The least pace a transfer (a request body, an answer) must keep: in every
// window of time it must move a quota of bytes, or all that is left when
// that is less. A window starts when the one before met its quota, so a
// peer cannot bank a fast start against a later stall.
class TransferPace
{
public:
    using Clock = std::chrono::steady_clock;

    TransferPace(std::size_t minBytesPerSecond, std::chrono::milliseconds window);

    // A transfer of `total` bytes begins at `now`.
    void start(std::size_t total, Clock::time_point now);
    // `bytes` more have moved by `now`.
    void advance(std::size_t bytes, Clock::time_point now);

    // By then the current window must have met its quota; a peer that
    // misses it is too slow. Clock::time_point::max() once all has moved.
    Clock::time_point deadline() const { return m_deadline; }

private:
    void openWindow(Clock::time_point now);

    std::size_t m_quota;
    std::chrono::milliseconds m_window;
    std::size_t m_left = 0;
    // Bytes the current window still has to move.
    std::size_t m_owed = 0;
    Clock::time_point m_deadline = Clock::time_point::max();
};

} // namespace vrn::appserver

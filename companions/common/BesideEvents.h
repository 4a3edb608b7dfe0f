#pragma once

#include <exception>
#include <functional>

namespace vrn::common {

// Runs the job on a thread of its own while this thread runs its events
// (timers, painting, a Cancel) until the job has ended, never before: what
// the job works on lives in the caller. Returns what the job raised.
std::exception_ptr runBesideEvents(const std::function<void()> &job);

} // namespace vrn::common

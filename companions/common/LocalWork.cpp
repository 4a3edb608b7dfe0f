#include "LocalWork.h"

#include "BesideEvents.h"

#include <UShellMessages.h>

#include <WindowMessages.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>

namespace vrn::common {

namespace {

// Between two reports to the working window, in milliseconds: often enough
// to paint and to take a Cancel at once, rarely enough to cost nothing.
constexpr int reportInterval = 50;
// The position that ends the work in the working window.
constexpr int workEnded = 100;

QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

LocalWork::LocalWork() = default;

LocalWork::~LocalWork()
{
    if (m_lastReport >= 0)
        report(workEnded);
}

bool LocalWork::step(qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    const qint64 now = clock().elapsed();
    if (m_lastReport >= 0 && now - m_lastReport < reportInterval)
        return true;
    m_lastReport = now;
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 99 / total, 0, 99)) : 0;
    return report(percent);
}

bool LocalWork::report(int percent)
{
    const WindowHandle main = mainWindowHandle();
    if (main && sendMessage(main, ShellMessage::Working, WorkingRequest::WorkProgress, percent) != 0)
        m_cancelled = true;
    return !m_cancelled;
}

void LocalWork::runAside(const std::function<void(const std::function<bool()> &goOn)> &job,
                         const std::function<qint64()> &done, qint64 total)
{
    std::atomic<bool> goOn = !m_cancelled;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        if (!step(done(), total))
            goOn = false;
    });
    step(done(), total);
    tick.start(reportInterval);
    const std::exception_ptr failure = runBesideEvents([&] { job([&goOn] { return goOn.load(); }); });
    tick.stop();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vrn::common

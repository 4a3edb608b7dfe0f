/*
 * A worker thread runs the job while a local event loop spins, until a flag and a queued quit end
 * it.
 */
#include "BesideEvents.h"

#include <QEventLoop>

#include <atomic>
#include <thread>

namespace vrn::common {

std::exception_ptr runBesideEvents(const std::function<void()> &job)
{
    std::atomic<bool> finished = false;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // exec() also returns when the application quits, so only the flag ends the wait.
    while (!finished)
        loop.exec();
    worker.join();
    return failure;
}

} // namespace vrn::common

/*
 * Runs jobs in queue order on threads that sleep on a condition variable each. One mutex guards
 * the queue, the idle list and the stop flag; a worker puts itself on the idle list, and whoever
 * wakes it takes it off.
 */
#include "WorkerPool.h"

namespace vrn::appserver {

WorkerPool::WorkerPool(int threadCount, std::size_t maxWaiting, std::function<void()> onThreadExit)
    : m_maxWaiting(maxWaiting)
    , m_onThreadExit(std::move(onThreadExit))
{
    m_threads.reserve(threadCount);
    for (int i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::tryEnqueue(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_jobs.size() >= m_maxWaiting)
        return false;
    m_jobs.push_back(std::move(job));
    // The worker idle for the shortest time: its caches and its database
    // connection are the warmest.
    if (!m_idle.empty()) {
        Idle *worker = m_idle.back();
        m_idle.pop_back();
        worker->woken = true;
        worker->wake.notify_one();
    }
    return true;
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Idle *worker : m_idle) {
            worker->woken = true;
            worker->wake.notify_one();
        }
        m_idle.clear();
    }
    for (std::thread &t : m_threads) {
        // Makes a second call harmless, such as the destructor's after an explicit shutdown.
        if (t.joinable())
            t.join();
    }
}

void WorkerPool::work()
{
    Idle self;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // A loop, as a worker that was busy may take the job before the woken one gets the
            // lock.
            while (m_jobs.empty() && !m_stopping) {
                self.woken = false;
                m_idle.push_back(&self);
                self.wake.wait(lock, [&self] { return self.woken; });
            }
            // Empty here means stopping; jobs still queued are run first.
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock, so other workers and callers go on.
        job();
    }
    if (m_onThreadExit)
        m_onThreadExit();
}

} // namespace vrn::appserver

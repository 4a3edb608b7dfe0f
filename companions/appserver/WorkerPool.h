#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vrn::appserver {

// A fixed set of worker threads that run queued jobs, with a bound on the
// jobs that wait for a worker. Each worker calls the exit hook before it
// ends, so that what it holds per thread (its database connection) is given
// back on that thread.
class WorkerPool
{
public:
    WorkerPool(int threadCount, std::size_t maxWaiting, std::function<void()> onThreadExit);
    // Finishes the queued jobs and joins the workers.
    ~WorkerPool();

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // False, and the job dropped, when maxWaiting jobs already wait or the
    // pool is shutting down.
    bool tryEnqueue(std::function<void()> job);
    // Runs what is queued, then ends and joins the workers; later jobs are
    // refused.
    void shutdown();

private:
    struct Idle
    {
        std::condition_variable wake;
        bool woken = false;
    };

    void work();

    std::size_t m_maxWaiting;
    std::function<void()> m_onThreadExit;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    // Waiting workers, the last to have gone idle at the back.
    std::vector<Idle *> m_idle;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace vrn::appserver

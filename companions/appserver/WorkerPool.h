#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vrn::appserver {

// A fixed set of worker threads that run queued jobs. Each worker calls the
// exit hook before it ends, so that what it holds per thread (its database
// connection) is given back on that thread.
class WorkerPool
{
public:
    WorkerPool(int threadCount, std::function<void()> onThreadExit);
    // Finishes the queued jobs and joins the workers.
    ~WorkerPool();

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void enqueue(std::function<void()> job);
    // Runs what is queued, then ends and joins the workers; later jobs are
    // dropped.
    void shutdown();

private:
    void work();

    std::function<void()> m_onThreadExit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace vrn::appserver

#include "GrowingThreadPool.h"

namespace orlavo
{

GrowingThreadPool::GrowingThreadPool (size_t max)
    : maxThreads (max < 1 ? 1 : max)
{
}

GrowingThreadPool::~GrowingThreadPool()
{
    shutdown();
}

void GrowingThreadPool::enqueue (std::function<void()> job)
{
    const std::lock_guard<std::mutex> lock (mutex);
    jobs.push_back (std::move (job));

    // Idle workers each take one job; start a thread only for a job none of them will take.
    if (jobs.size() > idle && threads.size() < maxThreads)
    {
        try
        {
            threads.emplace_back ([this]
                                  {
                                      work();
                                  });
        }
        catch (const std::system_error&)
        {
            // No thread could be started: the job waits for a running worker.
        }
    }

    changed.notify_one();
}

void GrowingThreadPool::shutdown()
{
    std::vector<std::thread> running;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        running.swap (threads);
        changed.notify_all();
    }

    for (auto& thread : running)
        thread.join();
}

void GrowingThreadPool::work()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        ++idle;
        changed.wait (lock, [this]
                      {
                          return ! jobs.empty() || stopping;
                      });
        --idle;

        if (jobs.empty())
            return;

        auto job = std::move (jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace orlavo

#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orlavo
{

// The server's connection workers: a thread is started whenever a connection arrives and every
// worker is busy, up to maxThreads; beyond that, connections wait in order. The library's own
// pool has a fixed handful of threads, and every connection holds one of them for its whole
// life (idle keep-alive time and slow senders included), so a few such clients would stall
// every other request.
//
// Thread contract: enqueue() from the server's accepting thread, shutdown() once, after the
// last enqueue(); jobs run on the pool's threads.
class GrowingThreadPool final : public httplib::TaskQueue
{
public:
    explicit GrowingThreadPool (size_t maxThreads);
    ~GrowingThreadPool() override;

    void enqueue (std::function<void()> job) override;

    // Runs the jobs already queued, then joins every thread.
    void shutdown() override;

private:
    void work();

    const size_t maxThreads;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    size_t idle = 0;
    bool stopping = false;
};

} // namespace orlavo

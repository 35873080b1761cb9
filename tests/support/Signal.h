#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orlavo::test
{

// A flag a worker sets and a test waits for.
class Signal final
{
public:
    // Notifies under the lock: the waiter may destroy this object as soon as it wakes.
    void set()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
        changed.notify_all();
    }

    // The default bound only ends a hung test: a loaded machine running a sanitizer build may
    // take many seconds for what is instant elsewhere.
    bool wait (std::chrono::milliseconds timeout = std::chrono::seconds (120))
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout, [this]
                                 {
                                     return done;
                                 });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
};

} // namespace orlavo::test

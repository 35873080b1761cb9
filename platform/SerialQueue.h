#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orlavo
{

// One worker thread that runs posted functions one at a time, in the order they were posted.
// The asset store keeps every change of its download queue and every start of a download here,
// so that none of them can overlap and no slow connection holds the message thread. A function
// that throws is reported on standard output and the queue goes on with the next one.
//
// Thread contract: post, stop and isCurrentThread may be called on any thread. stop (also run
// by the destructor) lets the function that is running finish, drops those still waiting, and
// returns once the thread has ended; called on the queue's own thread it only stops accepting.
// The queue is never destroyed on its own thread.
class SerialQueue final
{
public:
    explicit SerialQueue (juce::String threadName);
    ~SerialQueue();

    // Queues the function; false (and nothing queued) once the queue has been stopped.
    bool post (std::function<void()> function);

    void stop();

    bool isCurrentThread() const;

    // Blocks until every function posted before this call has run (or the queue stopped).
    // Tests use it; never call it on the queue's own thread.
    void waitUntilIdle();

private:
    void run();

    const juce::String name;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> functions;
    bool stopping = false;
    bool busy = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SerialQueue)
};

} // namespace orlavo

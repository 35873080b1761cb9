#include "platform/SerialQueue.h"

#include "platform/Diagnostics.h"

namespace orlavo
{

SerialQueue::SerialQueue (juce::String threadName)
    : name (std::move (threadName))
{
    thread = std::thread ([this]
                          {
                              run();
                          });
}

SerialQueue::~SerialQueue()
{
    // A queue cannot end the thread it is running on.
    jassert (! isCurrentThread());
    stop();
}

bool SerialQueue::post (std::function<void()> function)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (stopping)
            return false;

        functions.push_back (std::move (function));
    }

    changed.notify_all();
    return true;
}

void SerialQueue::stop()
{
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        dropped.swap (functions);
    }

    changed.notify_all();
    dropped.clear(); // outside the lock: the functions' captures may do work when released

    if (thread.joinable() && ! isCurrentThread())
        thread.join();
}

bool SerialQueue::isCurrentThread() const
{
    return std::this_thread::get_id() == thread.get_id();
}

void SerialQueue::waitUntilIdle()
{
    jassert (! isCurrentThread());
    std::unique_lock<std::mutex> lock (mutex);
    changed.wait (lock, [this]
                  {
                      return stopping || (functions.empty() && ! busy);
                  });
}

void SerialQueue::run()
{
    juce::Thread::setCurrentThreadName (name);

    for (;;)
    {
        std::function<void()> next;
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this]
                          {
                              return stopping || ! functions.empty();
                          });

            if (stopping)
                return;

            next = std::move (functions.front());
            functions.pop_front();
            busy = true;
        }

        // The queue's thread is the last boundary of the steps it runs: a step that throws is
        // reported, and the queue goes on with the next one.
        try
        {
            next();
        }
        catch (const std::exception& e)
        {
            writeDiagnostic (name.toStdString() + " step failed: " + e.what() + "\n");
        }
        catch (...)
        {
            writeDiagnostic (name.toStdString() + " step failed: unknown exception\n");
        }

        next = nullptr;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            busy = false;
        }

        changed.notify_all();
    }
}

} // namespace orlavo

#pragma once

#include <condition_variable>
#include <mutex>

namespace orlavo
{

// Lets at most a given number of callers into a section at once; the others wait their turn.
// The server passes every password hash through one, so that a burst of sign-ins cannot take
// every processor and every worker while cheap requests wait behind them.
//
//     const ConcurrencyLimit::Slot slot (limit);   // waits for a free place, frees it at scope end
//
// Thread contract: any thread.
class ConcurrencyLimit final
{
public:
    explicit ConcurrencyLimit (int places)
        : free (places < 1 ? 1 : places)
    {}

    class Slot final
    {
    public:
        explicit Slot (ConcurrencyLimit& l)
            : limit (l)
        {
            std::unique_lock<std::mutex> lock (limit.mutex);
            limit.changed.wait (lock, [this]
                                {
                                    return limit.free > 0;
                                });
            --limit.free;
        }

        ~Slot()
        {
            const std::lock_guard<std::mutex> lock (limit.mutex);
            ++limit.free;
            limit.changed.notify_one();
        }

        Slot (const Slot&) = delete;
        Slot& operator= (const Slot&) = delete;

    private:
        ConcurrencyLimit& limit;
    };

private:
    std::mutex mutex;
    std::condition_variable changed;
    int free;
};

} // namespace orlavo

#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace orlavo
{

// Keeps deferred completions (backend replies, download callbacks) away from an owner that
// has been destroyed.
//
// An owner that hands callbacks to the backend client holds one guard and wraps every such
// callback with guard.wrap (...). Its destructor calls invalidate() FIRST, before any member is
// torn down: from then on a wrapped callback does nothing, and invalidate() returns only once
// every wrapped callback that was already running on another thread has returned. A callback
// running on the invalidating thread itself (an owner destroyed from inside its own completion)
// is not waited for, so that case cannot deadlock.
//
//     class LoginService { ...
//         ~LoginService() { guard.invalidate(); }
//         void start() { client.getUserInfo (guard.wrap ([this] (bool ok, ...) { ... })); }
//         CallbackGuard guard;
//     };
//
// Thread contract: wrap, invalidate and isValid may be called on any thread; wrapped callables
// may be called on any thread, any number of times, also after the guard itself is gone.
class CallbackGuard final
{
public:
    CallbackGuard();
    ~CallbackGuard(); // invalidates

    // Stops every wrapped callable and waits for those running on other threads.
    void invalidate();

    bool isValid() const;

    // A callable with fn's arguments that calls fn only while the guard is valid. fn must
    // return void.
    template <typename Fn>
    auto wrap (Fn fn) const
    {
        return [state = state, fn = std::move (fn)] (auto&&... args) mutable
        {
            const Entry entry (*state);

            if (entry.entered)
                fn (std::forward<decltype (args)> (args)...);
        };
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool valid = true;
        std::vector<std::thread::id> running; // one entry per callback running now
    };

    // Marks one callback as running for as long as it lives.
    struct Entry
    {
        explicit Entry (State& s);
        ~Entry();

        State& state;
        bool entered = false;
    };

    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallbackGuard)
};

} // namespace orlavo

/*
 * The guard and every wrapped callable share one State through a shared_ptr, so a callable that
 * outlives the guard still finds its mutex. While the guard is valid, an Entry records the calling
 * thread's id in running, and invalidate clears valid and then waits until no other thread's id is
 * left.
 */
#include "platform/CallbackGuard.h"

#include <algorithm>

namespace orlavo
{

CallbackGuard::CallbackGuard()
    : state (std::make_shared<State>())
{
}

CallbackGuard::~CallbackGuard()
{
    invalidate();
}

void CallbackGuard::invalidate()
{
    std::unique_lock<std::mutex> lock (state->mutex);
    state->valid = false;

    const auto self = std::this_thread::get_id();
    // The predicate ignores ids of the calling thread, so a guard invalidated from inside its own
    // callback does not wait for itself.
    state->finished.wait (lock, [this, self]
                          {
                              return std::all_of (state->running.begin(), state->running.end(),
                                                  [self] (std::thread::id id)
                                                  {
                                                      return id == self;
                                                  });
                          });
}

bool CallbackGuard::isValid() const
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    return state->valid;
}

CallbackGuard::Entry::Entry (State& s)
    : state (s)
{
    const std::lock_guard<std::mutex> lock (state.mutex);

    // After invalidate, entered stays false, so the callable is skipped and the destructor does
    // nothing.
    if (state.valid)
    {
        state.running.push_back (std::this_thread::get_id());
        entered = true;
    }
}

CallbackGuard::Entry::~Entry()
{
    if (! entered)
        return;

    const std::lock_guard<std::mutex> lock (state.mutex);
    const auto found = std::find (state.running.begin(), state.running.end(), std::this_thread::get_id());

    if (found != state.running.end())
        state.running.erase (found);

    // Wakes a waiting invalidate so that it checks running again.
    state.finished.notify_all();
}

} // namespace orlavo

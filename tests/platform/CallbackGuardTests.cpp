/*
 * Tests CallbackGuard: a wrapped callable stops calling through after invalidate, and it stays
 * callable even once the guard is destroyed. The tests also check that invalidate blocks until a
 * call already running has finished. Invalidating from a destructor that runs inside the guarded
 * call itself must return rather than deadlock.
 */
#include "support/Signal.h"

#include "platform/CallbackGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orlavo;
using namespace orlavo::test;

TEST (CallbackGuard, InvalidatedGuardStopsLaterCalls)
{
    int calls = 0;
    auto guard = std::make_unique<CallbackGuard>();
    auto callback = guard->wrap ([&calls] (int step)
                                 {
                                     calls += step;
                                 });

    callback (1);
    guard->invalidate();
    callback (10);
    guard.reset();
    // Only the first call, made before invalidate, reaches the lambda, so calls ends at 1.
    callback (100); // the guard itself is gone; the callable stays safe

    EXPECT_EQ (calls, 1);
}

TEST (CallbackGuard, InvalidateWaitsForACallbackAlreadyRunning)
{
    CallbackGuard guard;
    Signal entered;
    std::atomic<bool> finished { false };

    std::thread worker (guard.wrap ([&]
                                    {
                                        entered.set();
                                        std::this_thread::sleep_for (std::chrono::milliseconds (300));
                                        finished = true;
                                    }));

    // Waiting for entered ensures invalidate starts while the callback is inside its 300 ms sleep,
    // so finished being true shows invalidate waited.
    ASSERT_TRUE (entered.wait());
    guard.invalidate();
    EXPECT_TRUE (finished.load());
    worker.join();
}

TEST (CallbackGuard, OwnerDestroyedInsideItsOwnCallbackDoesNotDeadlock)
{
    struct Owner
    {
        ~Owner() { guard.invalidate(); }
        CallbackGuard guard;
    };

    auto owner = std::make_unique<Owner>();
    auto callback = owner->guard.wrap ([&owner]
                                       {
                                           // Resetting the owner runs its destructor, and so
                                           // invalidate, on the worker thread from inside the
                                           // wrapped call.
                                           owner.reset();
                                       });

    std::thread worker (callback);
    worker.join();
    EXPECT_EQ (owner, nullptr);
}

/*
 * Helpers that run the JUCE message loop on the message thread in short slices. They stop when a
 * condition holds or a posted marker arrives, and their bound only ends a hung test.
 */
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace orlavo::test
{

bool pumpUntil (const std::function<bool()>& condition, int upperBoundMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + upperBoundMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        // Each slice dispatches for at most 2 ms, so the condition is checked again soon after
        // every batch of messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

bool deliverPostedMessages (int upperBoundMs)
{
    // Shared, so a marker that arrives after a hung wait gave up writes to live memory.
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived]
                                     {
                                         arrived->store (true);
                                     });
    return pumpUntil ([&arrived]
                      {
                          return arrived->load();
                      },
                      upperBoundMs);
}

} // namespace orlavo::test

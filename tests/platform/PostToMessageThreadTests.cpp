/*
 * Tests postToMessageThread with three kinds of weak handle: juce::WeakReference,
 * Component::SafePointer and std::weak_ptr. Work is queued rather than run during the call. It
 * runs only when test::deliverPostedMessages delivers the queue, and only for receivers still
 * alive by then. Work posted from a worker thread is run on the message thread.
 */
#include "platform/PostToMessageThread.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace orlavo
{
namespace
{
using test::deliverPostedMessages;

// Notes the work that reached it in a log that outlives every receiver.
struct Receiver
{
    explicit Receiver (std::vector<juce::String>& logToUse)
        : log (logToUse)
    {}
    // A reference to a log owned by the test, so entries survive the receiver being destroyed.
    std::vector<juce::String>& log;
    // Lets juce::WeakReference track a Receiver and see it become null once destroyed.
    JUCE_DECLARE_WEAK_REFERENCEABLE (Receiver)
};

// A Component, because SafePointer only tracks Components.
struct ReceiverComponent : juce::Component
{
    explicit ReceiverComponent (std::vector<juce::String>& logToUse)
        : log (logToUse)
    {}
    std::vector<juce::String>& log;
};

// Each kind of weak handle, made for a receiver whose lifetime the test decides.
struct Handle
{
    const char* name;
    // Makes a receiver, posts work for it from the calling thread through the handle, and
    // returns something that keeps the receiver alive until reset.
    std::function<std::shared_ptr<void> (std::vector<juce::String>&, const juce::String&)> postFromThisThread;
};

// Each entry hands back the receiver as shared_ptr<void>, which still destroys the right type when
// reset; the test decides when that happens.
const Handle handles[] = {
    { "WeakReference", [] (std::vector<juce::String>& log, const juce::String& text)
      {
          auto receiver = std::make_shared<Receiver> (log);
          // The text is captured by value because the work runs after this lambda has returned.
          postToMessageThread (juce::WeakReference<Receiver> (receiver.get()), [text] (Receiver& r)
                               {
                                   r.log.push_back (text);
                               });
          return std::shared_ptr<void> (receiver);
      } },
    { "SafePointer", [] (std::vector<juce::String>& log, const juce::String& text)
      {
          auto receiver = std::make_shared<ReceiverComponent> (log);
          postToMessageThread (juce::Component::SafePointer<ReceiverComponent> (receiver.get()),
                               [text] (ReceiverComponent& r)
                               {
                                   r.log.push_back (text);
                               });
          return std::shared_ptr<void> (receiver);
      } },
    { "weak_ptr", [] (std::vector<juce::String>& log, const juce::String& text)
      {
          auto receiver = std::make_shared<Receiver> (log);
          postToMessageThread (std::weak_ptr<Receiver> (receiver), [text] (Receiver& r)
                               {
                                   r.log.push_back (text);
                               });
          return std::shared_ptr<void> (receiver);
      } },
};

TEST (PostToMessageThread, RunsLaterWithALiveReceiverAndNeverWithAGoneOne)
{
    for (const auto& handle : handles)
    {
        SCOPED_TRACE (handle.name);
        std::vector<juce::String> log;

        auto kept = handle.postFromThisThread (log, "kept");
        auto gone = handle.postFromThisThread (log, "gone");
        // Nothing is logged yet, which shows neither piece of work ran inside postToMessageThread.
        EXPECT_TRUE (log.empty()); // never inside the call
        // The second receiver is destroyed while its work is still queued, so that work must be
        // skipped.
        gone.reset();

        ASSERT_TRUE (deliverPostedMessages());
        EXPECT_EQ (log, std::vector<juce::String> { "kept" });
    }
}

TEST (PostToMessageThread, WorkPostedFromAWorkerRunsOnTheMessageThread)
{
    std::vector<juce::String> log;
    auto kept = std::make_unique<Receiver> (log);
    auto gone = std::make_unique<Receiver> (log);
    bool ranOnMessageThread = false;

    // The handles are made on the test thread and moved into the worker, which only posts.
    std::thread worker ([&ranOnMessageThread, keptHandle = juce::WeakReference<Receiver> (kept.get()),
                         goneHandle = juce::WeakReference<Receiver> (gone.get())]
                        {
                            postToMessageThread (keptHandle, [&ranOnMessageThread] (Receiver& r)
                                                 {
                                                     // Records whether the work actually ran on the
                                                     // message thread rather than on the posting worker.
                                                     ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                                                     r.log.push_back ("kept");
                                                 });
                            postToMessageThread (goneHandle, [] (Receiver& r)
                                                 {
                                                     r.log.push_back ("gone");
                                                 });
                        });
    // Joining first ensures both posts are queued before the second receiver is destroyed.
    worker.join();
    gone.reset();

    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (log, std::vector<juce::String> { "kept" });
    EXPECT_TRUE (ranOnMessageThread);
}
} // namespace
} // namespace orlavo

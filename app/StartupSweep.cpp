/*
 * Runs the startup sweep on a worker thread: it removes the stale export and save temporaries
 * named by the two journals, then posts the finished callback to the message thread. The
 * destructor raises the shared stop flag and joins the thread.
 */
#include "app/StartupSweep.h"

#include "platform/PostToMessageThread.h"

#include <system_error>

namespace orlavo
{

StartupSweep::StartupSweep (std::function<void()> finishedToUse, const juce::File& exportJournal, const juce::File& saveJournal)
    : finished (std::move (finishedToUse))
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto sweep = [self = juce::WeakReference<StartupSweep> (this), &stopFlag = stop, exportJournal, saveJournal]
    {
        removeStaleExportTemporaries (exportJournal, &stopFlag);
        removeStaleSaveTemporaries (saveJournal, &stopFlag);
        // Posted through a weak reference, so the callback is dropped if this object is destroyed
        // before the message arrives.
        postToMessageThread (self, [] (StartupSweep& done)
                             {
                                 if (done.finished)
                                     done.finished();
                             });
    };

    try
    {
        worker = std::thread (sweep);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the next export or save sweeps its own journal.
    }
}

StartupSweep::~StartupSweep()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stop = true;

    if (worker.joinable())
        worker.join();
}

} // namespace orlavo

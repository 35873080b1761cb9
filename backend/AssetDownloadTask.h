#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orlavo
{

// One file download with the framework's download-task interface, written to the target as it
// arrives. Unlike the framework's own task it connects on its own thread and gives up on a server
// that stays silent for the time-out, so starting a download never waits for the network, and
// deleting the task (which stops it) never waits for a server that does not answer.
//
// The listener hears progress and the outcome on the task's thread, as with the framework's task:
// finished (task, false) when the connection failed, the transfer broke off or fewer bytes came
// than announced; statusCode() stays -1 when no reply arrived. A task stopped by its destructor
// reports nothing more.
//
// Thread contract: created and deleted on one thread; the listener is called on the task's thread.
class AssetDownloadTask final : public juce::URL::DownloadTask,
                                private juce::Thread
{
public:
    // Starts fetching the address (a GET) into the file, which is replaced; nothing when the file
    // cannot be opened for writing.
    static std::unique_ptr<AssetDownloadTask> start (const juce::URL& url, const juce::File& target,
                                                     juce::URL::DownloadTaskListener& listener, int timeoutMs);

    AssetDownloadTask (const juce::URL& url, std::unique_ptr<juce::FileOutputStream> output,
                       juce::URL::DownloadTaskListener& listener, int timeoutMs);

    // Stops the connection or the transfer and waits for the task's thread.
    ~AssetDownloadTask() override;

private:
    void run() override;

    static constexpr int bufferSize = 0x8000;

    std::unique_ptr<juce::FileOutputStream> fileStream;
    juce::WebInputStream stream;
    juce::URL::DownloadTaskListener& listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetDownloadTask)
};

} // namespace orlavo

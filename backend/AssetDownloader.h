#pragma once

#include "model/Sample.h"
#include "platform/CallbackGuard.h"
#include "platform/SerialQueue.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orlavo
{

class AssetManager;

// Fetches the asset list for its manager and downloads the sample files that are not yet in the
// asset folder, one at a time, the most recently queued first.
//
// Everything that changes the download queue, and every start of a download, runs on the store
// thread (a SerialQueue): the asset-list reply is handed to it, and so is each finished download.
// A download is written to a hidden temporary file beside its target and moved into place only
// when it completed without error with status 200; anything else deletes the partial file.
// Only http and https addresses are downloaded. A download connects on its own thread and fails
// when the server stays silent for 10 s, so neither the store thread nor quitting waits for a
// server that does not answer.
class AssetDownloader final : public juce::URL::DownloadTaskListener
{
public:
    using AssetListCallback = std::function<void (bool ok, const juce::String& packages, const juce::String& samples)>;

    explicit AssetDownloader (AssetManager& owner);

    // Stops the store thread (after the step it is running) and every download in progress.
    ~AssetDownloader() override;

    // Any thread. Runs the function on the store thread; false once the downloader is stopping.
    bool post (std::function<void()> function);
    bool isStoreThread() const;

    // Waits until the store thread has nothing left to do. Tests only; never on the store thread.
    void waitUntilIdle();

    // Any thread. Asks the backend for the asset list; the callback runs on the store thread.
    void fetchAssetList (AssetListCallback callback);

    // Store thread. Queues a download for each sample whose file is not on disk.
    void queueSamples (const std::vector<Sample*>& samples);
    void queueAsset (Sample& sample, const std::string& folderName);

    // Store thread. Counts the jobs now queued as the whole of this asset list.
    void setTotalJobsToQueued();

    // Store thread. Starts the last queued job; when none is left, tells the manager that the
    // downloads are finished (on this thread).
    void startNext();

    // Any thread. Finished jobs over all jobs of the asset list; 0 when there are none.
    double progressFraction() const;

    // Download threads.
    void finished (juce::URL::DownloadTask* task, bool success) override;
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

private:
    struct DownloadJob
    {
        juce::URL url;
        juce::File target;
        std::unique_ptr<juce::TemporaryFile> partial; // deleted with the job unless moved into place
        std::unique_ptr<juce::URL::DownloadTask> task; // declared last: stopped first
    };

    void completeJob (juce::URL::DownloadTask* task, bool ok);

    AssetManager& manager;

    mutable std::mutex queueMutex; // guards downloadQueue and totalJobs
    std::vector<std::unique_ptr<DownloadJob>> downloadQueue;
    int32_t totalJobs = 0;

    SerialQueue storeThread { "Asset store" };
    CallbackGuard guard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetDownloader)
};

} // namespace orlavo

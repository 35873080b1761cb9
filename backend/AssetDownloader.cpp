#include "backend/AssetDownloader.h"

#include "backend/AssetDownloadTask.h"
#include "backend/AssetManager.h"
#include "backend/BackendClient.h"
#include "backend/BackendWire.h"
#include "model/FileAddress.h"

namespace orlavo
{

namespace
{
// A server that answers nothing for this long fails the download, as a request would.
constexpr int downloadTimeoutMs = 10000;

// Through the client's diagnostic sink, so that a download thread's line never runs into a
// request worker's.
void printDownloadFailure()
{
    writeDiagnostic ("can't download at this url, display an alert!\n");
}
} // namespace

AssetDownloader::AssetDownloader (AssetManager& owner)
    : manager (owner)
{
}

AssetDownloader::~AssetDownloader()
{
    // No new asset list, no further step on the store thread, then no download: a task's
    // destructor stops it and waits for its thread, and a stopping task reports nothing.
    guard.invalidate();
    storeThread.stop();

    std::vector<std::unique_ptr<DownloadJob>> jobs;
    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        jobs.swap (downloadQueue);
    }

    jobs.clear(); // outside the lock: a task's last progress report takes it
}

bool AssetDownloader::post (std::function<void()> function)
{
    return storeThread.post (std::move (function));
}

bool AssetDownloader::isStoreThread() const
{
    return storeThread.isCurrentThread();
}

void AssetDownloader::waitUntilIdle()
{
    storeThread.waitUntilIdle();
}

void AssetDownloader::fetchAssetList (AssetListCallback callback)
{
    manager.getClient().getAssets (guard.wrap ([this, callback = std::move (callback)] (bool ok, const juce::String& packages, const juce::String& samples)
                                               {
                                                   post ([callback, ok, packages, samples]
                                                         {
                                                             callback (ok, packages, samples);
                                                         });
                                               }));
}

void AssetDownloader::queueSamples (const std::vector<Sample*>& samples)
{
    jassert (isStoreThread());

    for (auto* sample : samples)
    {
        if (sample == nullptr)
            continue;

        const auto folderName = sample->package > 0 ? std::to_string (sample->package) : std::string();
        queueAsset (*sample, folderName);
    }
}

void AssetDownloader::queueAsset (Sample& sample, const std::string& folderName)
{
    jassert (isStoreThread());

    if (! folderName.empty())
    {
        const auto folder = manager.getAssetFolder().getChildFile (juce::String::fromUTF8 (folderName.c_str()));

        if (! folder.createDirectory())
            writeDiagnostic ("can't create directory\n");
    }

    const auto target = manager.sampleFile (sample);

    // Files already on disk (or refused, or unnamed) are never downloaded.
    if (! target.has_value() || target->exists())
        return;

    // Fetched as the catalogue gives it: the framework's parameter parsing costs the square of a
    // long query, and its rewriting of the query could change what the server signed.
    const auto address = juce::String::fromUTF8 (sample.sampleUrl.data(), static_cast<int> (sample.sampleUrl.size()));

    // Only http and https addresses are fetched.
    if (! isHttpAddress (address))
    {
        printDownloadFailure();
        return;
    }

    // Built in place: juce::URL's copy assignment trips over an empty POST body.
    auto job = std::make_unique<DownloadJob> (DownloadJob { juce::URL::createWithoutParsing (address), *target, nullptr, nullptr });

    const std::lock_guard<std::mutex> lock (queueMutex);
    downloadQueue.push_back (std::move (job));
}

void AssetDownloader::setTotalJobsToQueued()
{
    const std::lock_guard<std::mutex> lock (queueMutex);
    totalJobs = (int32_t) downloadQueue.size();
}

void AssetDownloader::startNext()
{
    jassert (isStoreThread());

    for (;;)
    {
        DownloadJob* job = nullptr;
        {
            const std::lock_guard<std::mutex> lock (queueMutex);

            if (downloadQueue.empty())
                break;

            job = downloadQueue.back().get();
        }

        // Only this thread removes jobs, so the job stays valid while its download starts. The
        // task connects on its own thread: nothing here waits for the network.
        job->partial = std::make_unique<juce::TemporaryFile> (job->target, juce::TemporaryFile::useHiddenFile);
        auto task = AssetDownloadTask::start (job->url, job->partial->getFile(), *this, downloadTimeoutMs);

        if (task != nullptr)
        {
            // A task that has finished already has posted its completion behind this step.
            const std::lock_guard<std::mutex> lock (queueMutex);
            job->task = std::move (task);
            return;
        }

        std::unique_ptr<DownloadJob> dropped;
        {
            const std::lock_guard<std::mutex> lock (queueMutex);
            dropped = std::move (downloadQueue.back());
            downloadQueue.pop_back();
        }
    }

    manager.onDownloadsFinished();
}

void AssetDownloader::finished (juce::URL::DownloadTask* task, bool success)
{
    const bool ok = success && ! task->hadError() && task->statusCode() == 200;

    // A download that never got a reply (refused, or a silent server) is dropped without a word,
    // like one the framework cannot start.
    if (! ok && task->statusCode() > 0)
        printDownloadFailure();

    post ([this, task, ok]
          {
              completeJob (task, ok);
          });
}

void AssetDownloader::completeJob (juce::URL::DownloadTask* task, bool ok)
{
    std::unique_ptr<DownloadJob> job;
    {
        const std::lock_guard<std::mutex> lock (queueMutex);

        for (auto it = downloadQueue.begin(); it != downloadQueue.end(); ++it)
        {
            if ((*it)->task.get() == task)
            {
                job = std::move (*it);
                downloadQueue.erase (it);
                break;
            }
        }
    }

    if (job == nullptr)
        return;

    // Stop the task (its thread is ending) before its file is moved or deleted.
    job->task = nullptr;

    if (ok)
    {
        if (! job->partial->overwriteTargetFileWithTemporary())
            printDownloadFailure();
    }

    job = nullptr; // deletes the partial file when it was not moved into place
    startNext();
}

void AssetDownloader::progress (juce::URL::DownloadTask*, juce::int64, juce::int64)
{
    manager.reportProgress (progressFraction());
}

double AssetDownloader::progressFraction() const
{
    const std::lock_guard<std::mutex> lock (queueMutex);

    if (totalJobs <= 0)
        return 0.0;

    const auto done = (double) totalJobs - (double) downloadQueue.size();
    return juce::jlimit (0.0, 1.0, done / (double) totalJobs);
}

} // namespace orlavo

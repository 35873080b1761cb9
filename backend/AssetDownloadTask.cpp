/*
 * Runs one download on a thread of its own. start empties the target and opens it for writing. The
 * constructor sets the connection time-out and starts the thread. run connects, copies the stream
 * into the file in reads of up to one buffer while reporting progress, then closes the file and
 * reports the outcome. The destructor raises the exit flag and cancels the stream before joining,
 * so a blocked connect or read ends.
 */
#include "backend/AssetDownloadTask.h"

namespace orlavo
{

std::unique_ptr<AssetDownloadTask> AssetDownloadTask::start (const juce::URL& url, const juce::File& target,
                                                             juce::URL::DownloadTaskListener& listener, int timeoutMs)
{
    // A juce::FileOutputStream appends to an existing file, so the old file is deleted first and
    // the download starts from an empty file.
    target.deleteFile();
    auto output = target.createOutputStream (bufferSize);

    if (output == nullptr)
        return nullptr;

    return std::make_unique<AssetDownloadTask> (url, std::move (output), listener, timeoutMs);
}

AssetDownloadTask::AssetDownloadTask (const juce::URL& url, std::unique_ptr<juce::FileOutputStream> output,
                                      juce::URL::DownloadTaskListener& taskListener, int timeoutMs)
    : juce::Thread ("Asset download"),
      fileStream (std::move (output)),
      stream (url, false),
      listener (taskListener)
{
    targetLocation = fileStream->getFile();

    // The time-out bounds the connection and any stretch in which (almost) nothing arrives.
    stream.withConnectionTimeout (timeoutMs);
    startThread();
}

AssetDownloadTask::~AssetDownloadTask()
{
    // Cancelling ends a connection attempt or a read under way within about a second.
    signalThreadShouldExit();
    stream.cancel();
    waitForThreadToExit (-1);
}

void AssetDownloadTask::run()
{
    if (stream.connect (nullptr) && ! threadShouldExit())
    {
        httpCode = stream.getStatusCode();
        contentLength = stream.getTotalLength();
        juce::HeapBlock<char> buffer ((size_t) bufferSize);

        while (! (stream.isExhausted() || stream.isError() || threadShouldExit()))
        {
            listener.progress (this, downloaded, contentLength);

            // With a known length of 40000 and 32768 bytes downloaded, min (32768, 7232) asks for
            // 7232 bytes, so a read never goes past the announced length; an unknown (negative)
            // length always asks for a full buffer.
            const auto wanted = (int) (contentLength < 0 ? bufferSize : juce::jmin ((juce::int64) bufferSize, contentLength - downloaded));
            const auto got = stream.read (buffer.get(), wanted);

            if (got < 0 || threadShouldExit() || stream.isError())
                break;

            if (! fileStream->write (buffer.get(), (size_t) got))
            {
                error = true;
                break;
            }

            downloaded += got;

            if (downloaded == contentLength)
                break;
        }
    }
    else
    {
        error = true;
    }

    // Closing the file before the outcome is reported means it is complete and closed when
    // finished is called.
    fileStream.reset();

    if (threadShouldExit() || stream.isError())
        error = true;

    // Fewer bytes than announced count as failure even without a stream error; a length of zero or
    // less skips this check.
    if (contentLength > 0 && downloaded < contentLength)
        error = true;

    finished = true;

    if (! threadShouldExit())
        listener.finished (this, ! error);
}

} // namespace orlavo

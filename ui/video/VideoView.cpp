/*
 * Plays a local video through a VideoPlayback object, keeping the open video and a load in
 * progress as two separate objects so the open one keeps playing until its replacement has opened.
 * Every load gets a number from loadCount; the playback thread's callbacks post back to the
 * message thread tagged with that number, and loadFinished and endReached ignore any result whose
 * number is no longer current. A decoded frame triggers an async update that repaints only the
 * frame's bounds. Paint draws the newest frame, and setFrameArea tells both playback objects the
 * device-pixel size to scale frames for.
 */
#include "ui/video/VideoView.h"

#include "media/VideoPlayback.h"
#include "model/AssignUrl.h"
#include "model/FileAddress.h"
#include "platform/PostToMessageThread.h"

#include <cmath>
#include <utility>

namespace orlavo
{

VideoView::VideoView()
{
    setOpaque (false);
}

VideoView::~VideoView()
{
    // Stops the playback threads (which may still call into this object) before anything else goes.
    loading.reset();
    playback.reset();
}

void VideoView::loadAsync (const juce::URL& url, LoadCompletion completion, LengthCheck check)
{
    JUCE_ASSERT_MESSAGE_THREAD
    cancelLoad();

    // cancelLoad has just incremented loadCount, so this number is unique to this load and any
    // earlier load's posted result no longer matches it.
    const auto load = loadCount;
    const juce::Component::SafePointer<VideoView> safeThis (this);

    const auto file = localFileOf (url);

    // A URL that names no local file fails without creating a playback; the failure is posted
    // rather than called so the completion never runs inside loadAsync.
    if (file == juce::File())
    {
        // Dropped like any other result once a later load or a close has overtaken it.
        postToMessageThread (safeThis, [load, url, completion] (VideoView& view)
                             {
                                 if (load == view.loadCount && completion)
                                     completion (url, juce::Result::fail (VideoErrors::notLocalFile));
                             });
        return;
    }

    VideoPlayback::Callbacks callbacks;

    callbacks.opened = [safeThis, load] (juce::Result result)
    {
        postToMessageThread (safeThis, [load, result] (VideoView& view)
                             {
                                 view.loadFinished (load, result);
                             });
    };

    // The view stops the playback thread before it goes, so the thread may reach it directly.
    callbacks.frameReady = [this]
    {
        triggerAsyncUpdate();
    };

    // The epoch lets endReached tell an end reported before a later play, stop or seek from a
    // current one.
    callbacks.reachedEnd = [safeThis, load] (juce::uint64 epoch)
    {
        postToMessageThread (safeThis, [load, epoch] (VideoView& view)
                             {
                                 view.endReached (load, epoch);
                             });
    };

    // These are stored for loadFinished, which takes them out again.
    assignUrl (loadingURL, url);
    loadingCompletion = std::move (completion);
    loadingCheck = std::move (check);
    loading = std::make_unique<VideoPlayback> (file, timeSource, std::move (callbacks), decoderThreads);
    // The new playback learns the current size at once, so its first frames are already scaled for
    // the view.
    loading->setFrameArea (frameArea.getWidth(), frameArea.getHeight());
}

void VideoView::loadFinished (juce::uint64 load, juce::Result result)
{
    // loading is null once a cancel or close has reset it, even if the number still matched.
    if (load != loadCount || loading == nullptr)
        return;

    // Exchanging empties the members for the next load while the local copies outlive the
    // completion call below.
    const auto url = std::exchange (loadingURL, juce::URL());
    const auto completion = std::exchange (loadingCompletion, nullptr);
    const auto check = std::exchange (loadingCheck, nullptr);

    // The length check runs only for a video that opened, and its result replaces the open result.
    if (result.wasOk() && check)
        result = check (loading->getDuration());

    if (result.wasOk())
    {
        // The video that was open goes only now, its threads stopped with it.
        const auto wasPlaying = isPlaying();
        playback = std::move (loading);
        // From here on, ends reported by the replaced video's load no longer match and are
        // ignored.
        playbackLoad = load;
        videoURL = juce::URL (url);
        repaint();

        if (wasPlaying)
            postNotification (false);
    }
    else
    {
        loading.reset(); // the open video, if any, stays as it was
    }

    // Called last, so the completion sees the new state and may start another load.
    if (completion)
        completion (url, result);
}

void VideoView::cancelLoad()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++loadCount;
    loading.reset();
    loadingURL = juce::URL();
    loadingCompletion = nullptr;
    loadingCheck = nullptr;
}

void VideoView::closeVideo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto wasPlaying = isPlaying();

    cancelLoad();
    playback.reset();
    videoURL = juce::URL();
    // Drops a repaint a frame of the closed video may have requested.
    cancelPendingUpdate();
    repaint();

    if (wasPlaying)
        postNotification (false);
}

bool VideoView::isVideoOpen() const
{
    return playback != nullptr;
}

juce::URL VideoView::getVideoURL() const
{
    return videoURL;
}

double VideoView::getVideoDuration() const
{
    return playback != nullptr ? playback->getDuration() : 0.0;
}

void VideoView::setAudioVolume (float newVolume)
{
    volume = newVolume;
}

float VideoView::getAudioVolume() const
{
    return volume;
}

void VideoView::play()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Only this thread starts and stops playback, so the check holds. The notification is posted
    // before the playback thread wakes, so it arrives before an end that the thread reports.
    if (playback == nullptr || playback->isPlaying())
        return;

    postNotification (true);
    playback->play();
}

void VideoView::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (playback != nullptr && playback->stop())
        postNotification (false);
}

bool VideoView::isPlaying() const
{
    return playback != nullptr && playback->isPlaying();
}

double VideoView::getPlayPosition() const
{
    return playback != nullptr ? playback->getPosition() : 0.0;
}

void VideoView::setPlayPosition (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (playback != nullptr)
        playback->setPosition (seconds);
}

VideoFrame VideoView::getCurrentFrame() const
{
    return playback != nullptr ? playback->getFrame() : VideoFrame();
}

void VideoView::setTimeSource (VideoClock::TimeSource source)
{
    timeSource = std::move (source);
}

void VideoView::setDecoderThreads (int threads)
{
    decoderThreads = threads;
}

void VideoView::endReached (juce::uint64 load, juce::uint64 epoch)
{
    // An end reported before a later play, stop or seek is out of date.
    if (load != playbackLoad || playback == nullptr || playback->getEpoch() != epoch || ! playback->isPlaying())
        return;

    // The end pauses and rewinds, matching the header's promise that a stop is notified after the
    // rewind.
    playback->stop();
    playback->setPosition (0.0);
    postNotification (false);
}

void VideoView::postNotification (bool started)
{
    postToMessageThread (juce::Component::SafePointer<VideoView> (this), [started] (VideoView& view)
                         {
                             // The callback is read when the message is handled, not when it is
                             // posted, so the current one is called.
                             const auto& callback = started ? view.onPlaybackStarted : view.onPlaybackStopped;

                             if (callback)
                                 callback();
                         });
}

juce::Rectangle<int> VideoView::getFrameBounds() const
{
    if (playback == nullptr)
        return {};

    // The fit is in logical pixels; the smallest integer container rounds outward so the repaint
    // covers partly covered edge pixels.
    return fitVideoFrame (playback->getDisplayAspectRatio(), getLocalBounds().toFloat()).getSmallestIntegerContainer();
}

void VideoView::handleAsyncUpdate()
{
    repaint (getFrameBounds());
}

juce::Rectangle<int> VideoView::deviceArea (double scale) const
{
    // For example, a 200 × 100 view at scale 1.5 gives 300 × 150.
    return { juce::roundToInt (getWidth() * scale), juce::roundToInt (getHeight() * scale) };
}

void VideoView::setFrameArea (juce::Rectangle<int> area)
{
    frameArea = area;

    for (auto* p : { playback.get(), loading.get() })
        if (p != nullptr)
            p->setFrameArea (area.getWidth(), area.getHeight());
}

void VideoView::resized()
{
    setFrameArea (deviceArea (juce::Component::getApproximateScaleFactorForComponent (this)));
}

void VideoView::paint (juce::Graphics& g)
{
    if (playback == nullptr)
        return;

    const auto frame = playback->getFrame();

    if (! frame.image.isValid())
        return;

    // The context's physical scale can differ from the approximate one resized used, so the area
    // is worked out again here.
    const auto scale = static_cast<double> (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto area = deviceArea (scale);
    const auto placed = fitVideoFramePixels (playback->getDisplayAspectRatio(), area);

    if (frame.image.getWidth() == placed.getWidth() && frame.image.getHeight() == placed.getHeight())
    {
        // Scaled where it was decoded: a copy to whole device pixels.
        g.drawImageTransformed (frame.image, juce::AffineTransform::translation (static_cast<float> (placed.getX()),
                                                                                 static_cast<float> (placed.getY()))
                                                 .scaled (static_cast<float> (1.0 / scale)));
        return;
    }

    // A frame of another size, until the playback thread has scaled one for this area.
    g.drawImage (frame.image, placed.toFloat() / static_cast<float> (scale));

    // When the painted scale differs from the one resized assumed, the playback threads are told
    // the real area so the next frame arrives at this size.
    if (area != frameArea)
        setFrameArea (area);
}

} // namespace orlavo

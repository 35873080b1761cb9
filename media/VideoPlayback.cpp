/*
 * Runs one video on its own thread. The owner's calls change the clock, the seek target, the frame
 * area and the epoch under controlLock and wake the thread with notify. Each loop pass reads them
 * once, then seeks, rescales, decodes one frame ahead or hands a due frame over. Frames are
 * converted into the spare image and swapped into the shown frame under frameLock, so getFrame
 * never waits for a conversion.
 */
#include "media/VideoPlayback.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace orlavo
{

namespace
{
// While playing, the thread looks at the clock at least this often.
constexpr int pollMilliseconds = 10;

// A late frame is skipped when the next one is due too, unless nothing was shown for this long.
constexpr double longestFreeze = 0.1;
} // namespace

VideoPlayback::VideoPlayback (const juce::File& videoFile, VideoClock::TimeSource timeSource,
                              Callbacks callbacksToUse, int threads)
    : juce::Thread ("Video playback"),
      file (videoFile),
      callbacks (std::move (callbacksToUse)),
      decoderThreads (threads),
      clock (std::move (timeSource))
{
    // Started last, so every member, the clock included, exists before run reads it.
    startThread();
}

VideoPlayback::~VideoPlayback()
{
    // The decoder's blocking calls poll threadShouldExit, so the wait is short.
    signalThreadShouldExit();
    // Wakes a paused loop sleeping in wait (-1), which would otherwise never see the exit flag;
    // waiting for run to return keeps the decoder from being destroyed while in use.
    notify();
    waitForThreadToExit (-1);
}

double VideoPlayback::getDuration() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    return duration;
}

double VideoPlayback::getDisplayAspectRatio() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    return aspectRatio;
}

bool VideoPlayback::play()
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);

        if (clock.isRunning())
            return false;

        clock.start();
        // Any end the thread reported before this bump now carries an older epoch.
        ++epoch;
    }

    notify();
    return true;
}

bool VideoPlayback::stop()
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);

        if (! clock.isRunning())
            return false;

        clock.stop();
        ++epoch;
    }

    notify();
    return true;
}

bool VideoPlayback::isPlaying() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    return clock.isRunning();
}

void VideoPlayback::setPosition (double seconds)
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        // NaN and infinities go to 0 and negatives to 0; with a known duration of 60, a request
        // for 90 seeks to 60. A target the thread has not taken yet is simply replaced, so only
        // the newest seek runs.
        auto target = std::isfinite (seconds) ? std::max (0.0, seconds) : 0.0;

        if (duration > 0.0)
            target = std::min (target, duration);

        clock.setPosition (target);
        seekTarget = target;
        ++epoch;
    }

    notify();
}

double VideoPlayback::getPosition() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    // The clock may be below zero or past the end; the reported position is held inside the video.
    const auto position = std::max (0.0, clock.getPosition());
    return duration > 0.0 ? std::min (position, duration) : position;
}

juce::uint64 VideoPlayback::getEpoch() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    return epoch;
}

VideoFrame VideoPlayback::getFrame() const
{
    const std::lock_guard<std::mutex> lock (frameLock);
    return shown;
}

bool VideoPlayback::seekPending() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    return seekTarget.has_value();
}

void VideoPlayback::setFrameArea (int width, int height)
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);

        // An unchanged area wakes nothing, so repeated layout calls cause no rescaling.
        if (width == areaWidth && height == areaHeight)
            return;

        areaWidth = width;
        areaHeight = height;
        areaChanged = true;
    }

    notify();
}

juce::Rectangle<int> VideoPlayback::frameSize() const
{
    const std::lock_guard<std::mutex> lock (controlLock);
    // An empty area gives an empty size, and a 0 by 0 size makes convertFrame use the frame's own
    // size.
    return fitVideoFramePixels (aspectRatio, { 0, 0, std::max (0, areaWidth), std::max (0, areaHeight) });
}

void VideoPlayback::handOver()
{
    // The spare image is not on show, so no one else can start using it; convertFrame makes a
    // new one if an earlier reader still holds it.
    const auto size = frameSize();

    // With no current frame, the shown frame stays as it was and no callback fires.
    if (! decoder.convertFrame (spare, size.getWidth(), size.getHeight()))
        return;

    {
        const std::lock_guard<std::mutex> lock (frameLock);
        std::swap (shown.image, spare);
        shown.time = decoder.getFrameTime();
    }

    if (callbacks.frameReady)
        callbacks.frameReady();
}

void VideoPlayback::scaleShownFrameAnew()
{
    const auto size = frameSize();

    // The last converted picture is used rather than the current one, because the decoder may
    // already hold a newer frame that is not yet due.
    if (! decoder.convertLastFrame (spare, size.getWidth(), size.getHeight()))
        return;

    {
        const std::lock_guard<std::mutex> lock (frameLock);
        std::swap (shown.image, spare);
    }

    // The canvas of the old size is of no further use.
    spare = {};

    if (callbacks.frameReady)
        callbacks.frameReady();
}

void VideoPlayback::run()
{
    VideoDecoder::Options options;
    options.threads = decoderThreads;
    // Only the exit flag stops the open; a seek requested meanwhile waits for the next loop pass.
    options.stop = [this]
    {
        return threadShouldExit();
    };

    const auto opened = decoder.open (file, options);

    // After a failed open the thread ends, so later play or seek calls decode nothing.
    if (opened.failed())
    {
        if (callbacks.opened)
            callbacks.opened (opened);

        return;
    }

    {
        const std::lock_guard<std::mutex> lock (controlLock);
        duration = decoder.getDuration();
        aspectRatio = decoder.getDisplayAspectRatio();
        areaChanged = false; // the first frame is scaled to the area as it is now
    }

    // The first frame is on show before opened reports success.
    handOver();

    if (callbacks.opened)
        callbacks.opened (juce::Result::ok());

    const auto frameDuration = decoder.getFrameDuration();
    // A pending seek also abandons a running read or seek, so a newer setPosition is not held up
    // by an older one.
    const auto interrupt = [this]
    {
        return threadShouldExit() || seekPending();
    };

    bool pending = false; // the decoder holds a frame that is not yet on show
    bool ended = false; // no frame follows the last one decoded
    double lastFrameTime = decoder.getFrameTime();
    // Clock position at the last handover, against which longestFreeze is measured.
    double lastShownAt = 0.0;
    // Epoch of the last reachedEnd, so an end is reported once per epoch.
    std::optional<juce::uint64> endReportedIn;

    while (! threadShouldExit())
    {
        std::optional<double> target;
        bool playing = false;
        bool rescale = false;
        double position = 0.0;
        juce::uint64 currentEpoch = 0;

        {
            const std::lock_guard<std::mutex> lock (controlLock);
            // Taking the target clears it, so each seek runs once.
            target = std::exchange (seekTarget, std::nullopt);
            // A seek comes first; the frame it shows is scaled at the area as it is then.
            rescale = ! target && std::exchange (areaChanged, false);
            playing = clock.isRunning();
            position = clock.getPosition();
            currentEpoch = epoch;
        }

        if (target)
        {
            const auto result = decoder.seek (*target, interrupt);
            // Any frame decoded ahead belongs to the old position; an aborted seek leaves ended
            // false and the next pass takes the newer target.
            pending = false;
            ended = result == VideoDecoder::ReadResult::endOfStream || result == VideoDecoder::ReadResult::failed;

            if (result == VideoDecoder::ReadResult::frame)
            {
                lastFrameTime = decoder.getFrameTime();
                // The freeze limit counts from the seek position, not from the older playback
                // position.
                lastShownAt = *target;
                handOver();
            }

            continue;
        }

        if (rescale)
        {
            scaleShownFrameAnew();
            continue;
        }

        if (! playing)
        {
            // Sleeps until play, stop, setPosition, setFrameArea or the destructor calls notify.
            wait (-1);
            continue;
        }

        // Decodes at most one frame ahead; the loop returns to the top so a seek or exit is seen
        // between frames.
        if (! pending && ! ended)
        {
            const auto result = decoder.readNextFrame (interrupt);

            if (result == VideoDecoder::ReadResult::frame)
            {
                pending = true;
                lastFrameTime = decoder.getFrameTime();
            }
            else if (result != VideoDecoder::ReadResult::aborted)
            {
                ended = true; // a decoding failure ends the video where it stands
            }

            continue;
        }

        if (pending && decoder.getFrameTime() <= position)
        {
            // Late means the next frame is due as well: with 0.04 s frames, a frame at 1.00 and
            // the clock at 1.05, 1.04 <= 1.05. It is then dropped unless 0.1 s has passed since
            // the last handover.
            const auto late = frameDuration > 0.0 && decoder.getFrameTime() + frameDuration <= position;

            if (! late || position - lastShownAt >= longestFreeze)
            {
                handOver();
                lastShownAt = position;
            }

            pending = false;
            continue;
        }

        auto endTime = duration > 0.0 ? duration : std::numeric_limits<double>::infinity();

        // Once decoding has stopped, the end is the last frame's end: a frame at 9.96 lasting 0.04
        // ends at 10.0. With an unknown duration and decoding still going, no end is ever
        // reported.
        if (ended)
            endTime = std::min (endTime, lastFrameTime + frameDuration);

        // Play, stop and seek bump the epoch, so the same end can be reported again after any of
        // them.
        if (position >= endTime && endReportedIn != currentEpoch)
        {
            endReportedIn = currentEpoch;

            if (callbacks.reachedEnd)
                callbacks.reachedEnd (currentEpoch);
        }

        auto waitMs = pollMilliseconds;

        if (pending)
            waitMs = std::clamp (static_cast<int> ((decoder.getFrameTime() - position) * 1000.0), 1, pollMilliseconds);

        wait (waitMs);
    }
}

} // namespace orlavo

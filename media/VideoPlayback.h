#pragma once

#include "media/VideoClock.h"
#include "media/VideoDecoder.h"
#include "media/VideoFrameFit.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>

namespace orlavo
{

// Plays one video file: opens and decodes it on its own thread, follows a VideoClock, and hands
// each frame that falls due over under a lock, already scaled to the size it is shown at (so
// that drawing it is a copy). The thread starts at construction with the open and is stopped
// before the decoder is freed.
class VideoPlayback final : private juce::Thread
{
public:
    // Called on the playback thread; they must only post work elsewhere.
    struct Callbacks
    {
        std::function<void (juce::Result)> opened; // once, when the open has succeeded or failed
        std::function<void()> frameReady; // a new frame was handed over
        std::function<void (juce::uint64 epoch)> reachedEnd; // the clock passed the end during that epoch
    };

    VideoPlayback (const juce::File& file, VideoClock::TimeSource timeSource, Callbacks callbacks,
                   int decoderThreads = 0);
    ~VideoPlayback() override;

    // The rest is for the owner's thread (the message thread), once opened has reported success.
    double getDuration() const; // 0 when unknown
    double getDisplayAspectRatio() const;

    // Each returns whether the state changed: starting a running clock or stopping a stopped one
    // does nothing.
    bool play();
    bool stop();
    bool isPlaying() const;

    // Clamped to the video. A new position restarts the clock from there and shows its frame.
    void setPosition (double seconds);
    double getPosition() const;

    // Counts play, stop and position changes, so that an end reported by the thread can be
    // recognised as outdated.
    juce::uint64 getEpoch() const;

    // The frame on show. Any thread.
    VideoFrame getFrame() const;

    // The area, in device pixels, that frames are shown in: each frame is scaled to the largest
    // size of the video's aspect ratio that fits it (fitVideoFramePixels). An empty area means
    // the video's own size. A new area has the frame on show scaled anew. Any thread; may come
    // before the open has finished.
    void setFrameArea (int width, int height);

private:
    void run() override;
    bool seekPending() const;
    juce::Rectangle<int> frameSize() const;
    void handOver();
    void scaleShownFrameAnew();

    const juce::File file;
    const Callbacks callbacks;
    const int decoderThreads;
    VideoDecoder decoder; // used by the playback thread only

    mutable std::mutex controlLock; // guards the members up to the frame lock
    VideoClock clock;
    double duration = 0.0;
    double aspectRatio = 1.0;
    std::optional<double> seekTarget;
    juce::uint64 epoch = 0;
    int areaWidth = 0;
    int areaHeight = 0;
    bool areaChanged = false;

    mutable std::mutex frameLock;
    VideoFrame shown;
    juce::Image spare; // the playback thread's next canvas; the frame lock guards only the swap

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlayback)
};

} // namespace orlavo

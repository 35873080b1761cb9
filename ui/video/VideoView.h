#pragma once

#include "media/VideoClock.h"
#include "media/VideoDecoder.h"
#include "media/VideoFrameFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlavo
{

class VideoPlayback;

// Plays a local video file and draws its newest frame scaled to fit, centred, keeping the aspect
// ratio. Decoding runs on a thread of its own, which also scales each frame to the size the view
// shows it at (in device pixels), so that painting is a copy; a resize has the frame on show
// scaled anew, and until it arrives the frame of the old size is drawn scaled. The video's own
// sound is never played.
// Every function is for the message thread, and every callback arrives there.
class VideoView final : public juce::Component, private juce::AsyncUpdater
{
public:
    // Receives the URL that was asked for and a result whose error text is not empty on failure.
    using LoadCompletion = std::function<void (const juce::URL&, juce::Result)>;

    // Decides, from its length in seconds, whether a video that opened may replace the open one.
    using LengthCheck = std::function<juce::Result (double seconds)>;

    VideoView();
    ~VideoView() override;

    // Opens the URL's file in the background. The open video stays open, playing or paused at its
    // position, until the new one has opened (and passed the check, when one is given): only then
    // does the new one replace it, paused at 0, and a replaced video that was playing notifies a
    // stop. A load that fails leaves the open video as it was. The completion is posted to the
    // message thread, never called from inside this call; a load overtaken by another load, a
    // cancel or a close is dropped without calling it. When the file has no video stream that can
    // be decoded the error text is VideoErrors::unsupportedStream.
    void loadAsync (const juce::URL& url, LoadCompletion completion, LengthCheck check = nullptr);

    // Abandons a load in progress; the open video stays.
    void cancelLoad();

    // Closes the video and abandons a load in progress. Closing a playing video notifies a stop.
    void closeVideo();

    bool isVideoOpen() const;
    // The open video's URL; empty when none is open.
    juce::URL getVideoURL() const;
    // Seconds; 0 when no video is open or its length is unknown.
    double getVideoDuration() const;

    // Kept for callers; the video's own sound is never played.
    void setAudioVolume (float newVolume);
    float getAudioVolume() const;

    // Both take effect before they return; onPlaybackStarted / onPlaybackStopped are posted.
    void play();
    // Pauses, keeping the position.
    void stop();
    bool isPlaying() const;

    // Seconds from the start, clamped to the video; cheap enough for a fast timer.
    double getPlayPosition() const;
    // While paused the frame at the new position is shown.
    void setPlayPosition (double seconds);

    // Posted when playback starts or stops, the end of the video included: there playback
    // pauses and rewinds to 0 first.
    std::function<void()> onPlaybackStarted;
    std::function<void()> onPlaybackStopped;

    // The frame on show, at the size it is drawn at; invalid when none.
    VideoFrame getCurrentFrame() const;

    // Where the frame is drawn in the view (a new frame repaints only this); empty when no
    // video is open.
    juce::Rectangle<int> getFrameBounds() const;

    // Replaces the time that playback follows, from the next load on.
    void setTimeSource (VideoClock::TimeSource source);
    // Decoding threads of the next load; 0 lets the decoder choose (VideoDecoder::Options).
    void setDecoderThreads (int threads);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;
    void postNotification (bool started);
    void loadFinished (juce::uint64 load, juce::Result result);
    void endReached (juce::uint64 load, juce::uint64 epoch);
    // The view's size in device pixels at the given scale.
    juce::Rectangle<int> deviceArea (double scale) const;
    void setFrameArea (juce::Rectangle<int> area);

    std::unique_ptr<VideoPlayback> playback; // the open video
    std::unique_ptr<VideoPlayback> loading; // a load in progress
    juce::URL videoURL;
    juce::URL loadingURL;
    LoadCompletion loadingCompletion;
    LengthCheck loadingCheck;
    juce::uint64 loadCount = 0; // tells posted results of earlier loads apart
    juce::uint64 playbackLoad = 0; // the load whose video is open
    float volume = 1.0f;
    VideoClock::TimeSource timeSource;
    int decoderThreads = 0;
    juce::Rectangle<int> frameArea; // the device-pixel area the playback thread scales for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoView)
};

} // namespace orlavo

#pragma once

#include "ui/ComponentBase.h"
#include "ui/DebugView.h"
#include "ui/lookandfeel/PlayButtonLookAndFeel.h"
#include "ui/lookandfeel/StopButtonLookAndFeel.h"
#include "ui/player/MediaSelector.h"
#include "ui/player/MediaSelectorDelegate.h"
#include "ui/player/VideoPlaceholder.h"
#include "ui/player/SingleClickDelay.h"
#include "ui/player/VideoPlayerComponentDelegate.h"
#include "ui/timeline/TransportComponent.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/TransportComponentDelegate.h"
#include "ui/video/VideoView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orlavo
{

class AlertPresenter;
class AudioKernel;
class SectionSettingsManager;

// The message of the "Couldn't load the file!" box for the video layer's error text: the text
// itself, followed by where to find codecs when no installed decoder handles the stream.
juce::String videoLoadFailureMessage (const juce::String& error);

// The player page's working area: the wordmark, the media selector, "Save Project" and "Export",
// the video (or a placeholder while none is loaded) with its play/pause and stop buttons, the
// transport bar with the timeline and the sections, and a hidden debug view over the video.
//
// It loads the project's video with its own sound muted, plays, pauses, stops and seeks it (the
// music seeks with it), moves the timeline to the video's position every 16 ms, and tells its
// listener when playback starts or stops so that the music follows. Section actions it does not
// handle itself (a double click seeks to the section) go on to the listener.
//
// A click on a section reaches the listener only once the double-click interval has passed
// without a second click, and a double click sends no click at all: the listener answers a click
// with a modal pop-up, which would swallow the second press of a double click. Another section
// gesture (a drag, "+", the erase button) drops a click still held.
//
// Section views point into the current project's marker list. loadVideo rebuilds them from the
// current project first, so they never outlive their markers after an undo, redo, open or New,
// even when the load then fails and the page's completion never runs.
//
// Message thread only: the timer, the video's notifications and every load's completion arrive
// there.
class VideoPlayerComponent final : public ComponentBase,
                                   public TransportComponentDelegate,
                                   public MediaSelectorDelegate,
                                   private juce::Timer
{
public:
    // None is owned. listener, manager and kernel may be null; alerts shows the failed loads and
    // must outlive the player.
    VideoPlayerComponent (VideoPlayerComponentDelegate* listener, SectionSettingsManager* manager, AudioKernel* kernel,
                          AlertPresenter& alerts);
    ~VideoPlayerComponent() override;

    // What a load that fails leaves on show.
    enum class FailedLoad
    {
        // The video that was open stays open, at its position and in its play state (an import:
        // the project keeps its video until the new one plays).
        keepsOpenVideo,
        // Nothing: the load is of a project's own video (open, undo, redo), so the video that was
        // open belongs to another project. It is closed when the load starts; a failure then runs
        // the completion as for no video (duration 0, the placeholder on show).
        endsOpenVideo
    };

    // Loads the video (muted, at 0) and runs the completion once it is on show. An empty URL closes
    // the video and runs the completion; the URL already open runs it at once, without reloading
    // or rewinding. A video that cannot be loaded (or whose length cannot be scored) is reported in
    // a box; what follows is onFailure's (with keepsOpenVideo neither the completion nor the
    // duration follows, so a failed load changes nothing but the box). A later load or a close
    // overtakes an earlier one: only the last completes.
    //
    // Every load is where the project's video URL has just changed (import, open, New Project,
    // undo, redo), or changes in the completion (an import adopts its URL once it plays): the media
    // selector shows the project's video name when the load starts and again after the completion.
    void loadVideo (const juce::URL& url, std::function<void()> completion, FailedLoad onFailure = FailedLoad::keepsOpenVideo);

    // Whether a video is open.
    bool isVideoLoaded() const;

    // Stop: pauses and rewinds to 0.
    void stopVideo();
    void toggleDebugView();

    // The timeline's length in seconds: 0 without a video, else at least 0.1.
    double getDuration() const;
    void setTempo (double tempo);
    // The waveform shows these samples instead of the main piece, read where they lie: they must
    // stay alive and unchanged while shown (pictures, tests and benchmarks).
    void setWaveformData (const float* samples, size_t count);

    // The kernel's main piece was rendered again as the change says: the waveform, which reads
    // channel 0 of the main song's track where it lies, follows where it changed.
    void mainPieceRendered (const TrackChange& change);
    void setPackageName (const std::string& name);

    void rebuildSections();
    void refreshSectionView (const TimeMarker* marker);
    void refreshAllSectionViews();

    // The anchor of the export pop-up.
    juce::DrawableButton& getExportButton() noexcept { return *exportButton; }

    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::DrawableButton& getPlayButton() noexcept { return *playButton; }
    juce::DrawableButton& getStopButton() noexcept { return *stopButton; }
    VideoView& getVideoView() noexcept { return *videoComponent; }
    TransportComponent& getTransport() noexcept { return *transport; }
    MediaSelector& getMediaSelector() noexcept { return *mediaSelector; }
    VideoPlaceholder& getPlaceholder() noexcept { return *placeholder; }
    DebugView& getDebugView() noexcept { return *debugView; }
    juce::ImageComponent& getLogo() noexcept { return *logo; }
    // Whether the play button shows the pause icon: whether the video plays, set at once by the
    // button, the space key and "Stop", and by the video's start and stop reports for every other
    // change (the page's pause step, the end of the video).
    bool isPauseIconShown() const noexcept { return playButtonLookAndFeel.isPlaying; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void minimisationStateChanged (bool minimised) override;

    // Moves the timeline to the video's position, and hands a held section click on once it is due.
    void timerCallback() override;

    // The clock that times section clicks (milliseconds, monotonic): the system's millisecond
    // counter unless a test sets its own.
    void setClickClock (std::function<int64_t()> clock);

    // Whether a section click waits for the double-click interval to pass.
    bool isHoldingSectionClick() const noexcept { return sectionClickDelay.isHolding(); }

    // TransportComponentDelegate
    void togglePlayPause() override;
    void playVideo() override;
    void pauseVideo() override;
    void seekVideo (float seconds) override;
    void removeSectionClicked (SectionView* view) override;
    void sectionsMoved() override;
    void sectionAdded() override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;

    // MediaSelectorDelegate
    void videoTabClicked() override;
    void audioTabClicked() override;

private:
    void onVideoLoaded (juce::Result result, const std::function<void()>& completion, FailedLoad onFailure);
    // Closes the video, empties the timeline and shows the placeholder, then runs the completion.
    void showNoVideo (const std::function<void()>& completion);
    void reportLoadFailure (const juce::String& error);
    void updateVisibility();
    void playbackChanged (bool started);
    void showPlayState();
    SampleWaveform& waveform() noexcept;
    void runCompletion (const std::function<void()>& completion);
    void dropHeldSectionClick();

    std::unique_ptr<juce::DrawableButton> exportButton;
    std::unique_ptr<VideoView> videoComponent;
    std::unique_ptr<TransportComponent> transport;
    SectionSettingsManager* manager = nullptr;
    VideoPlayerComponentDelegate* listener = nullptr;
    std::unique_ptr<juce::ImageComponent> logo;
    std::unique_ptr<MediaSelector> mediaSelector;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<DebugView> debugView;
    std::unique_ptr<VideoPlaceholder> placeholder;
    std::unique_ptr<juce::DrawableButton> playButton;
    std::unique_ptr<juce::DrawableButton> stopButton;
    PlayButtonLookAndFeel playButtonLookAndFeel;
    StopButtonLookAndFeel stopButtonLookAndFeel;
    double tempo = 0.0; // none until the page sets the audio universe's
    AudioKernel* kernel = nullptr;
    AlertPresenter& alerts;
    std::function<int64_t()> clickClock;
    SingleClickDelay sectionClickDelay { SectionView::doubleClickInterval };
    juce::Component::SafePointer<SectionView> heldClickView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlayerComponent)
};

} // namespace orlavo

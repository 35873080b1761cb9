#include "ui/player/VideoPlayerComponent.h"

#include "backend/AlertPresenter.h"
#include "backend/BackendConfig.h"
#include "engine/AudioKernel.h"
#include "media/VideoDecoder.h"
#include "model/ProjectLimits.h"
#include "model/ScoreTime.h"
#include "model/SectionSettingsManager.h"
#include "model/TimeMarker.h"
#include "ui/player/PlayerLayout.h"
#include "ui/resources/EmbeddedResources.h"
#include "ui/timeline/SectionView.h"

#include <algorithm>
#include <cmath>

namespace orlavo
{

namespace
{
// The engine's own rate when there is no kernel to ask.
constexpr double defaultSampleRate = 44100.0;

juce::String urlText (const juce::URL& url)
{
    return url.toString (false);
}
} // namespace

juce::String videoLoadFailureMessage (const juce::String& error)
{
    if (error != VideoErrors::unsupportedStream)
        return error;

    return error + "\n\nYou may need to install the right codecs. You can find them at " + codecsPageUrl();
}

VideoPlayerComponent::VideoPlayerComponent (VideoPlayerComponentDelegate* listenerToUse, SectionSettingsManager* managerToUse,
                                            AudioKernel* kernelToUse, AlertPresenter& alertsToUse)
    : exportButton (std::make_unique<juce::DrawableButton> ("Export", juce::DrawableButton::ImageOnButtonBackground)),
      videoComponent (std::make_unique<VideoView>()),
      transport (std::make_unique<TransportComponent> (this, managerToUse)),
      manager (managerToUse),
      listener (listenerToUse),
      logo (std::make_unique<juce::ImageComponent>()),
      mediaSelector (std::make_unique<MediaSelector> (this, managerToUse)),
      saveButton (std::make_unique<juce::TextButton> ("Save Project")),
      debugView (std::make_unique<DebugView> (kernelToUse)),
      placeholder (std::make_unique<VideoPlaceholder>()),
      // A style without the framework's button background: only then does the framework leave the
      // whole button, icon included, to the look-and-feel's drawDrawableButton.
      playButton (std::make_unique<juce::DrawableButton> ("Play/Pause", juce::DrawableButton::ImageFitted)),
      stopButton (std::make_unique<juce::DrawableButton> ("Stop", juce::DrawableButton::ImageFitted)),
      kernel (kernelToUse),
      alerts (alertsToUse),
      clickClock ([]
                  {
                      return static_cast<int64_t> (juce::Time::getMillisecondCounterHiRes());
                  })
{
    logo->setImage (juce::ImageCache::getFromMemory (OrlavoResources::title_png, OrlavoResources::title_pngSize));

    addAndMakeVisible ({ logo.get(), mediaSelector.get(), saveButton.get(), exportButton.get(), transport.get(),
                         placeholder.get(), videoComponent.get(), playButton.get(), stopButton.get(), debugView.get() });

    saveButton->onClick = [this]
    {
        if (listener != nullptr)
            listener->saveClicked();
    };

    exportButton->onClick = [this]
    {
        if (listener != nullptr)
            listener->exportClicked();
    };

    placeholder->getImportButton().onClick = [this]
    {
        if (listener != nullptr)
            listener->importVideoClicked();
    };

    playButton->onClick = [this]
    {
        togglePlayPause();
    };
    stopButton->onClick = [this]
    {
        stopVideo();
    };

    juce::DrawableImage exportImage;
    exportImage.setImage (juce::ImageCache::getFromMemory (OrlavoResources::export_white_png, OrlavoResources::export_white_pngSize));
    exportButton->setImages (&exportImage);

    // The view calls these through messages it posts for itself; it is gone with this component.
    videoComponent->onPlaybackStarted = [this]
    {
        playbackChanged (true);
    };
    videoComponent->onPlaybackStopped = [this]
    {
        playbackChanged (false);
    };
    videoComponent->setVisible (false);

    playButton->setLookAndFeel (&playButtonLookAndFeel);
    stopButton->setLookAndFeel (&stopButtonLookAndFeel);

    debugView->setVisible (false);

    // The waveform reads the main piece where it lies, channel 0 of the main song's track, only
    // on the message thread and between renders (see SampleWaveform).
    if (kernel != nullptr)
    {
        waveform().setSource ([this]
                              {
                                  const auto* song = kernel->getMainSong();
                                  const auto* samples = song != nullptr ? song->getTrack().getChannel (0) : nullptr;
                                  return WaveformSamples { samples, samples != nullptr ? static_cast<size_t> (song->getTrack().getLength()) : 0 };
                              });
    }

    startTimer (16);
}

VideoPlayerComponent::~VideoPlayerComponent()
{
    stopTimer();
    playButton->setLookAndFeel (nullptr);
    stopButton->setLookAndFeel (nullptr);

    // The video's playback threads stop before the rest of the player goes.
    videoComponent.reset();
}

void VideoPlayerComponent::loadVideo (const juce::URL& url, std::function<void()> completion, FailedLoad onFailure)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The project's markers may have been replaced (undo, redo, open, New): the views must not
    // keep the old ones until a load completes, which a failed load never does.
    rebuildSections();
    transport->setTempo (tempo);
    mediaSelector->showVideoFileName();

    if (urlText (url).isEmpty())
    {
        showNoVideo (completion);
        return;
    }

    if (urlText (url) == urlText (videoComponent->getVideoURL()))
    {
        // A load still on its way would replace the video this call asks to keep.
        videoComponent->cancelLoad();
        runCompletion (completion);
        return;
    }

    // Another project's video neither plays on nor takes edits while this one loads: the timeline
    // has no length, so its sections show no views and "+" does nothing.
    if (onFailure == FailedLoad::endsOpenVideo && isVideoLoaded())
    {
        videoComponent->closeVideo();
        transport->setDuration (0.0);
        showPlayState();
    }

    // From the state before the load: a failed import leaves the view and the placeholder as they were.
    updateVisibility();

    // The open video plays on until the new one has opened and its length can be scored; a
    // video that fails either leaves it open as it was.
    const auto rate = kernel != nullptr ? kernel->getRate() : defaultSampleRate;
    const auto scorable = [rate] (double seconds)
    {
        return isScorableVideoLength (seconds, rate) ? juce::Result::ok() : juce::Result::fail (VideoErrors::damagedFile);
    };

    videoComponent->loadAsync (
        url, [safeThis = juce::Component::SafePointer<VideoPlayerComponent> (this), completion = std::move (completion), onFailure] (const juce::URL&, juce::Result result)
        {
            if (safeThis != nullptr)
                safeThis->onVideoLoaded (result, completion, onFailure);
        },
        scorable);
}

void VideoPlayerComponent::onVideoLoaded (juce::Result result, const std::function<void()>& completion, FailedLoad onFailure)
{
    if (result.failed())
    {
        reportLoadFailure (result.getErrorMessage());

        if (onFailure == FailedLoad::endsOpenVideo)
            showNoVideo (completion);

        return;
    }

    transport->setDuration (std::max (0.1, videoComponent->getVideoDuration()));
    videoComponent->setAudioVolume (0.0f);
    videoComponent->setPlayPosition (0.0);
    updateVisibility();
    runCompletion (completion);
}

void VideoPlayerComponent::showNoVideo (const std::function<void()>& completion)
{
    videoComponent->closeVideo();
    resized();
    transport->setDuration (0.0);
    updateVisibility();
    showPlayState();
    runCompletion (completion);
}

void VideoPlayerComponent::runCompletion (const std::function<void()>& completion)
{
    juce::Component::SafePointer<VideoPlayerComponent> self (this);

    if (completion)
        completion();

    // The completion may have made the loaded video the project's.
    if (self != nullptr)
        mediaSelector->showVideoFileName();
}

void VideoPlayerComponent::reportLoadFailure (const juce::String& error)
{
    alerts.presentWarning ("Couldn't load the file!", videoLoadFailureMessage (error));
}

void VideoPlayerComponent::updateVisibility()
{
    const auto loaded = isVideoLoaded();
    videoComponent->setVisible (loaded);
    placeholder->setVisible (! loaded);
}

bool VideoPlayerComponent::isVideoLoaded() const
{
    return urlText (videoComponent->getVideoURL()).isNotEmpty();
}

void VideoPlayerComponent::playbackChanged (bool started)
{
    const auto seconds = static_cast<float> (videoComponent->getPlayPosition());

    if (listener != nullptr)
        listener->playStateChanged (started, seconds);

    transport->setPlaying (started);

    // Pauses that bypass the button (the page's pause before an edit, the end of the video) reach
    // the icon here, so it never offers to pause a video that stands still. It shows the video's
    // state as it is now, which a report still on its way cannot contradict.
    showPlayState();
}

void VideoPlayerComponent::showPlayState()
{
    playButtonLookAndFeel.isPlaying = videoComponent->isPlaying();
    playButton->repaint();
}

void VideoPlayerComponent::togglePlayPause()
{
    if (videoComponent->isVideoOpen())
    {
        if (videoComponent->isPlaying())
            videoComponent->stop();
        else
            videoComponent->play();
    }

    showPlayState();
}

void VideoPlayerComponent::playVideo()
{
    if (videoComponent->isVideoOpen())
        videoComponent->play();
}

void VideoPlayerComponent::pauseVideo()
{
    if (videoComponent->isVideoOpen())
        videoComponent->stop();
}

void VideoPlayerComponent::stopVideo()
{
    pauseVideo();

    if (videoComponent->isVideoOpen())
        videoComponent->setPlayPosition (0.0);

    showPlayState();
}

void VideoPlayerComponent::seekVideo (float seconds)
{
    if (videoComponent->isVideoOpen())
        videoComponent->setPlayPosition (seconds);

    if (kernel != nullptr && kernel->getMainSong() != nullptr)
        kernel->seek (seconds);
}

void VideoPlayerComponent::removeSectionClicked (SectionView* view)
{
    dropHeldSectionClick();

    if (listener != nullptr)
        listener->removeSectionClicked (view);
}

void VideoPlayerComponent::sectionsMoved()
{
    dropHeldSectionClick();

    if (listener != nullptr)
        listener->sectionsMoved();
}

void VideoPlayerComponent::sectionAdded()
{
    dropHeldSectionClick();

    if (listener != nullptr)
        listener->sectionAdded();
}

void VideoPlayerComponent::sectionClicked (SectionView* view)
{
    // A click that names no section cannot be the first of a double click on one.
    if (view == nullptr)
    {
        if (listener != nullptr)
            listener->sectionClicked (nullptr);

        return;
    }

    // Held until the timer finds that no second click came (see timerCallback).
    heldClickView = view;
    sectionClickDelay.clicked (clickClock());
}

void VideoPlayerComponent::dropHeldSectionClick()
{
    sectionClickDelay.cancel();
    heldClickView = nullptr;
}

void VideoPlayerComponent::setClickClock (std::function<int64_t()> clock)
{
    clickClock = std::move (clock);
}

void VideoPlayerComponent::sectionDoubleClicked (SectionView* view)
{
    dropHeldSectionClick();

    const auto* marker = view != nullptr ? view->getMarker() : nullptr;

    // Only a marker the project still holds has a start to seek to.
    if (marker == nullptr || (manager != nullptr && manager->indexOfSection (marker) < 0))
        return;

    seekVideo (static_cast<float> (toSeconds (marker->scoreTime, tempo)));
}

void VideoPlayerComponent::videoTabClicked()
{
    if (listener != nullptr)
        listener->importVideoClicked();
}

void VideoPlayerComponent::audioTabClicked()
{
    if (listener != nullptr)
        listener->audioUniverseClicked();
}

void VideoPlayerComponent::toggleDebugView()
{
    debugView->setVisible (! debugView->isVisible());
}

double VideoPlayerComponent::getDuration() const
{
    return transport->getDuration();
}

void VideoPlayerComponent::setTempo (double newTempo)
{
    JUCE_ASSERT_MESSAGE_THREAD
    tempo = newTempo;
    transport->setTempo (newTempo);
}

void VideoPlayerComponent::setWaveformData (const float* samples, size_t count)
{
    JUCE_ASSERT_MESSAGE_THREAD
    transport->setWaveformData (samples, count);
    debugView->update();
}

void VideoPlayerComponent::mainPieceRendered (const TrackChange& change)
{
    JUCE_ASSERT_MESSAGE_THREAD
    waveform().sourceChanged (change);
    debugView->update();
}

SampleWaveform& VideoPlayerComponent::waveform() noexcept
{
    return transport->getSlider().getScoreView().getWaveform();
}

void VideoPlayerComponent::setPackageName (const std::string& name)
{
    mediaSelector->setPackageName (name);
}

void VideoPlayerComponent::rebuildSections()
{
    transport->rebuildSections();
}

void VideoPlayerComponent::refreshSectionView (const TimeMarker* marker)
{
    transport->refreshSectionView (marker);
}

void VideoPlayerComponent::refreshAllSectionViews()
{
    transport->refreshAllSectionViews();
}

void VideoPlayerComponent::paint (juce::Graphics&)
{
}

void VideoPlayerComponent::resized()
{
    const auto layout = videoPlayerLayout (getWidth(), getHeight());
    logo->setBounds (layout.logo);
    mediaSelector->setBounds (layout.mediaSelector);
    saveButton->setBounds (layout.saveButton);
    exportButton->setBounds (layout.exportButton);
    videoComponent->setBounds (layout.video);
    placeholder->setBounds (layout.video);
    debugView->setBounds (layout.video);
    playButton->setBounds (layout.playButton);
    stopButton->setBounds (layout.stopButton);
    transport->setBounds (layout.transport);
}

void VideoPlayerComponent::minimisationStateChanged (bool minimised)
{
    if (! minimised)
        resized();
}

void VideoPlayerComponent::timerCallback()
{
    transport->setPosition (videoComponent->isVideoOpen() ? videoComponent->getPlayPosition() : 0.0);

    if (! sectionClickDelay.takeDueClick (clickClock()))
        return;

    // The view is gone when the sections were rebuilt meanwhile: its click has nothing to open.
    auto* view = heldClickView.getComponent();
    heldClickView = nullptr;

    if (view != nullptr && listener != nullptr)
        listener->sectionClicked (view);
}

} // namespace orlavo

/*
 * A rounded bar holding the timeline slider, a time label and a "+" button, which turns slider
 * drags into pause, seek and resume requests for its listener. The owner feeds it the duration,
 * tempo, position and playing flag; the label is placed under the value by timeLabelBounds and
 * shown only while a drag runs. Section actions from the slider go to the listener unchanged, and
 * "+" asks the manager to split the section under the playhead.
 */
#include "ui/timeline/TransportComponent.h"

#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "ui/lookandfeel/LookAndFeelDrawing.h"
#include "ui/resources/EmbeddedResources.h"
#include "ui/timeline/TimelineGeometry.h"

namespace orlavo
{

TransportComponent::TransportComponent (TransportComponentDelegate* listenerToUse, SectionSettingsManager* managerToUse)
    : slider (std::make_unique<TimelineSlider> (this, managerToUse)),
      listener (listenerToUse),
      manager (managerToUse),
      timeLabel (std::make_unique<juce::Label>()),
      addButton (std::make_unique<juce::TextButton> ("+"))
{
    addAndMakeVisible (*slider);
    addAndMakeVisible (*timeLabel);
    addAndMakeVisible (*addButton);

    timeLabel->setFont (getCustomFont (5));
    timeLabel->setColour (juce::Label::textColourId, textColour);
    timeLabel->setText ("00:00:00", juce::dontSendNotification);
    timeLabel->setJustificationType (juce::Justification::centred);

    addButton->onClick = [this]
    {
        addSection();
    };

    slider->onDragStart = [this]
    {
        // Remembers whether the video played, so that the drag's end resumes it only in that case.
        wasPlayingAtDragStart = videoIsPlaying;

        if (listener != nullptr)
            listener->pauseVideo();
    };

    // Only the user's changes arrive here: the owner's position updates send no notification.
    slider->onValueChange = [this]
    {
        const auto value = static_cast<float> (slider->getValue());

        if (listener != nullptr)
            listener->seekVideo (value);

        setTime (value, slider->isDragging());
    };

    slider->onDragEnd = [this]
    {
        if (wasPlayingAtDragStart && listener != nullptr)
            listener->playVideo();

        // At the release the label is hidden, with its text and place taken from the final value.
        setTime (static_cast<float> (slider->getValue()), false);
    };

    slider->setLookAndFeel (&sliderLookAndFeel);
}

TransportComponent::~TransportComponent()
{
    // Members are destroyed after this body in reverse order, so sliderLookAndFeel goes before
    // slider; the slider must stop pointing at it first.
    slider->setLookAndFeel (nullptr);
    addButton.reset();
    timeLabel.reset();
}

void TransportComponent::setDuration (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    duration = seconds;
    // Only the range reaches the slider here; its ruler and score view see the new duration at the
    // next setTempo, which passes both.
    slider->setTimeRange (seconds);
}

void TransportComponent::setPosition (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    slider->setPosition (seconds);
}

void TransportComponent::setTempo (double newTempo)
{
    JUCE_ASSERT_MESSAGE_THREAD

    tempo = newTempo;
    slider->setTempoAndDuration (tempo, duration);
}

void TransportComponent::setTime (double seconds, bool show)
{
    timeLabel->setText (formatTimeLabel (seconds), juce::dontSendNotification);
    timeLabel->setBounds (timeLabelBounds (slider->getBounds(), seconds, slider->getMaximum(), labelWidth));
    timeLabel->setVisible (show);
}

void TransportComponent::rebuildSections()
{
    JUCE_ASSERT_MESSAGE_THREAD

    slider->rebuildSections();
}

void TransportComponent::refreshSectionView (const TimeMarker* marker)
{
    slider->refreshSectionView (marker);
}

void TransportComponent::refreshAllSectionViews()
{
    slider->refreshAllSectionViews();
}

void TransportComponent::setWaveformData (const float* samples, size_t count)
{
    JUCE_ASSERT_MESSAGE_THREAD

    slider->setWaveformData (samples, count);
}

void TransportComponent::paint (juce::Graphics& g)
{
    g.setColour (transportBackgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
}

void TransportComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For a width of 600 the slider spans x 12 to 554 and the button 560 to 588, leaving 12 pixels
    // at the right.
    slider->setBounds (12, 0, std::max (0, w - 58), h);

    // Beside the slider, at the height of the section strip.
    const auto stripHeight = slider->getHeight() - 2 * timelineHeaderHeight - static_cast<int> (TimelineSlider::bottomMargin);
    addButton->setBounds (w - 40, timelineHeaderHeight, 28, std::max (0, stripHeight));
}

void TransportComponent::addSection()
{
    // No video loaded.
    if (duration == 0.0)
        return;

    // Pauses through the toggle, relying on the playing flag the owner keeps.
    if (videoIsPlaying && listener != nullptr)
        listener->togglePlayPause();

    // A press that splits nothing (the section under the playhead is too short to halve) changes
    // nothing: the views stay, and the page neither renders nor records an undo step.
    if (manager == nullptr || ! manager->addSectionAt (slider->getValue()))
        return;

    // The views are rebuilt before the listener hears of the new section.
    rebuildSections();

    if (listener != nullptr)
        listener->sectionAdded();
}

void TransportComponent::sectionsMoved()
{
    if (listener != nullptr)
        listener->sectionsMoved();
}

void TransportComponent::dragPositionChanged (ScoreTime start, bool stillDragging)
{
    // Without a tempo a boundary has no time to show.
    if (! hasUsableTiming (tempo, duration))
        return;

    // Shown during the drag, and hidden at the release with the boundary's final time.
    setTime (toSeconds (start, tempo), stillDragging);
}

void TransportComponent::removeSectionClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->removeSectionClicked (view);
}

void TransportComponent::sectionClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->sectionClicked (view);
}

void TransportComponent::sectionDoubleClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->sectionDoubleClicked (view);
}

} // namespace orlavo

/*
 * A juce::Slider whose value is the playhead in seconds, which also draws the beat ruler in its
 * top 28 pixels and lays out the score view and the thumb below it. Owner updates come through
 * setPosition without notification, user changes arrive in valueChanged, and both end in
 * updateThumb, which alone places the thumb. Each section action from the score view is passed to
 * the listener when one is set.
 */
#include "ui/timeline/TimelineSlider.h"

#include "model/Palette.h"
#include "ui/timeline/TimelineGeometry.h"

#include <algorithm>

namespace orlavo
{

TimelineSlider::TimelineSlider (TimelineSliderDelegate* listenerToUse, SectionSettingsManager* manager)
    : listener (listenerToUse),
      scoreView (std::make_unique<ScoreView> (this, manager)),
      thumb (std::make_unique<Thumb>())
{
    // The thumb lies above the strip.
    addAndMakeVisible (*scoreView);
    addAndMakeVisible (*thumb);
    setRange (0.0, 1.0, 0.0);
}

TimelineSlider::~TimelineSlider()
{
    thumb.reset();
    scoreView.reset();
}

void TimelineSlider::setTimeRange (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    setRange (0.0, seconds == 0.0 ? 1.0 : seconds, 0.0);
    repaint();
}

void TimelineSlider::setPosition (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // While the user drags, the video's position updates must not pull the value from under
    // the pointer.
    if (! dragging)
        setValue (seconds, juce::dontSendNotification);

    // Without notification the slider does not call valueChanged, so the thumb is placed here.
    updateThumb();
}

void TimelineSlider::updateThumb()
{
    const auto linear = isHorizontal() || isVertical();
    const auto p = linear ? static_cast<double> (getPositionOfValue (getValue())) : 0.0;
    // For a height of 100 the thumb is 100 − 28 − 1 = 71 pixels tall; heights under 29 give 0.
    thumb->setBounds (thumbX (p, getWidth()), 0, thumbWidth, std::max (0, getHeight() - timelineHeaderHeight - 1));
}

void TimelineSlider::setTempoAndDuration (double newTempo, double newDuration)
{
    JUCE_ASSERT_MESSAGE_THREAD

    tempo = newTempo;
    duration = newDuration;
    scoreView->setTempoAndDuration (tempo, duration);
    resized();
}

void TimelineSlider::rebuildSections()
{
    scoreView->rebuildSections();
}

void TimelineSlider::refreshSectionView (const TimeMarker* marker)
{
    scoreView->refreshSectionView (marker);
}

void TimelineSlider::refreshAllSectionViews()
{
    scoreView->refreshAllSectionViews();
}

void TimelineSlider::setWaveformData (const float* samples, size_t count)
{
    scoreView->setWaveformData (samples, count);
}

void TimelineSlider::paintRuler (juce::Graphics& g)
{
    // Ticks are recomputed from the current width, tempo and duration at each paint; without
    // usable timing the list is empty and nothing is drawn.
    for (const auto& tick : rulerTicks (static_cast<float> (getWidth()), tempo, duration))
    {
        const auto length = tick.isBar ? 16.0f : 8.0f;
        g.setColour (tick.isBar ? secondaryTextColour : secondaryTextColour.withAlpha (static_cast<juce::uint8> (128)));
        g.drawLine (tick.x, tickMargin, tick.x, tickMargin + length, 1.0f);
    }
}

void TimelineSlider::paint (juce::Graphics& g)
{
    paintRuler (g);
    juce::Slider::paint (g);
}

void TimelineSlider::resized()
{
    juce::Slider::resized();

    // With a height of 120 the score view gets 120 − 56 − 8 = 56 pixels from y 28; the transport
    // bar sizes its add button with the same formula.
    const auto height = getHeight() - 2 * timelineHeaderHeight - static_cast<int> (bottomMargin);
    scoreView->setBounds (0, timelineHeaderHeight, getWidth(), std::max (0, height));
    updateThumb();
}

void TimelineSlider::startedDragging()
{
    dragging = true;
}

void TimelineSlider::stoppedDragging()
{
    dragging = false;
}

void TimelineSlider::valueChanged()
{
    updateThumb();
}

void TimelineSlider::dragPositionChanged (const ScoreTime& start, bool stillDragging)
{
    if (listener != nullptr)
        listener->dragPositionChanged (start, stillDragging);
}

void TimelineSlider::sectionsMoved()
{
    // The listener's handler may delete this slider; the SafePointer is null then and resized is
    // skipped.
    juce::Component::SafePointer<TimelineSlider> self (this);
    repaint();

    if (listener != nullptr)
        listener->sectionsMoved();

    if (self != nullptr)
        resized();
}

void TimelineSlider::removeSectionClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->removeSectionClicked (view);
}

void TimelineSlider::sectionClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->sectionClicked (view);
}

void TimelineSlider::sectionDoubleClicked (SectionView* view)
{
    if (listener != nullptr)
        listener->sectionDoubleClicked (view);
}

} // namespace orlavo

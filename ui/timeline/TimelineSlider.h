#pragma once

#include "ui/timeline/ScoreView.h"
#include "ui/timeline/ScoreViewDelegate.h"
#include "ui/timeline/Thumb.h"
#include "ui/timeline/TimelineSliderDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

class SectionSettingsManager;

// The playback time line under the video: a slider whose value is the playhead in seconds, from 0
// to the video's duration. Along its top it draws a ruler of beat and bar ticks for the current
// tempo; below it carries the score view with the sections and the waveform; the thumb marks the
// playhead over both. It passes every section action of its score view on to its listener.
//
// Layout, with H the slider's height: the ruler's header is 28 pixels, the score view lies at
// y 28 with height H − 64, the thumb is H − 29 pixels tall from y 0. Message thread only.
class TimelineSlider final : public juce::Slider,
                             public ScoreViewDelegate
{
public:
    // Neither is owned; either may be null.
    TimelineSlider (TimelineSliderDelegate* listener, SectionSettingsManager* manager);
    ~TimelineSlider() override;

    // Range 0 to seconds, or 0 to 1 for exactly 0; the value is not otherwise touched.
    void setTimeRange (double seconds);

    // Moves the value without notification unless the user is dragging; places the thumb always.
    void setPosition (double seconds);

    void updateThumb();
    bool isDragging() const noexcept { return dragging; }

    void setTempoAndDuration (double tempo, double duration);
    double getTempo() const noexcept { return tempo; }
    double getDuration() const noexcept { return duration; }

    void rebuildSections();
    void refreshSectionView (const TimeMarker* marker);
    void refreshAllSectionViews();
    void setWaveformData (const float* samples, size_t count);

    ScoreView& getScoreView() noexcept { return *scoreView; }
    Thumb& getThumb() noexcept { return *thumb; }

    // The ruler's header: a 6-pixel margin, 16-pixel bar ticks, another 6-pixel margin.
    static constexpr float tickMargin = 6.0f;
    static constexpr float bottomMargin = 8.0f;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    void dragPositionChanged (const ScoreTime& start, bool stillDragging) override;
    void sectionsMoved() override;
    void removeSectionClicked (SectionView* view) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;

private:
    void paintRuler (juce::Graphics& g);

    TimelineSliderDelegate* listener = nullptr;
    bool dragging = false;
    std::unique_ptr<ScoreView> scoreView;
    std::unique_ptr<Thumb> thumb;
    double tempo = 0.0;
    double duration = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineSlider)
};

} // namespace orlavo

#pragma once

#include "ui/lookandfeel/TimelineSliderLookAndFeel.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/timeline/TimelineSliderDelegate.h"
#include "ui/timeline/TransportComponentDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

class SectionSettingsManager;

// The bar under the video: the timeline slider with the sections over it, a time label that
// follows the playhead while the user drags, and a "+" button that splits the section under the
// playhead. It turns the slider's drags into pause, seek and resume requests, shows a dragged
// section boundary as a time, and passes the section actions on to its listener.
//
// The owner keeps the playing flag, the duration and the position up to date. Without a positive
// tempo no dragged boundary is shown. Message thread only.
class TransportComponent final : public juce::Component,
                                 public TimelineSliderDelegate
{
public:
    // Neither is owned; either may be null.
    TransportComponent (TransportComponentDelegate* listener, SectionSettingsManager* manager);
    ~TransportComponent() override;

    void setDuration (double seconds);
    double getDuration() const noexcept { return duration; }
    void setPosition (double seconds);
    void setPlaying (bool isPlaying) noexcept { videoIsPlaying = isPlaying; }
    void setTempo (double tempo);

    // Shows (or hides) the time label with the time s, centred under its place on the slider.
    void setTime (double seconds, bool show);

    void rebuildSections();
    void refreshSectionView (const TimeMarker* marker);
    void refreshAllSectionViews();
    void setWaveformData (const float* samples, size_t count);

    TimelineSlider& getSlider() noexcept { return *slider; }
    const juce::Label& getTimeLabel() const noexcept { return *timeLabel; }
    juce::TextButton& getAddButton() noexcept { return *addButton; }

    static constexpr int labelWidth = 52;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sectionsMoved() override;
    void dragPositionChanged (ScoreTime start, bool stillDragging) override;
    void removeSectionClicked (SectionView* view) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;

private:
    void addSection();

    double duration = 0.0;
    std::unique_ptr<TimelineSlider> slider;
    TransportComponentDelegate* listener = nullptr;
    SectionSettingsManager* manager = nullptr;
    TimelineSliderLookAndFeel sliderLookAndFeel;
    std::unique_ptr<juce::Label> timeLabel;
    std::unique_ptr<juce::TextButton> addButton;
    bool videoIsPlaying = false;
    bool wasPlayingAtDragStart = false;
    double tempo = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportComponent)
};

} // namespace orlavo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The timeline slider: only its position and length as time labels under the track; the
// timeline paints its ticks and thumb itself. No value box.
class TimelineSliderLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    TimelineSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineSliderLookAndFeel)
};

} // namespace orlavo

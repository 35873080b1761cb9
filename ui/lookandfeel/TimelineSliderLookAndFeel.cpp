/*
 * Makes the slider draw only two time labels, its current value and its maximum. The layout gives
 * the whole control to the track with no value box, so nothing else is painted here.
 */
#include "ui/lookandfeel/TimelineSliderLookAndFeel.h"

#include "model/Palette.h"
#include "ui/lookandfeel/LookAndFeelDrawing.h"

namespace orlavo
{

void TimelineSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The label row starts 9 pixels above three quarters of the height. At height 40 that is y =
    // 21, and the row is 10 pixels high.
    drawSliderTimeLabels (g, slider, width, height, static_cast<int> (static_cast<float> (height) * 0.75f - 9.0f), secondaryTextColour);
}

juce::Slider::SliderLayout TimelineSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return fullSliderLayout (slider);
}

} // namespace orlavo

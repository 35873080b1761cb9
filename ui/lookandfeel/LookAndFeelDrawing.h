#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// Seconds as minutes:seconds:hundredths, each at least two digits ("01:05:50" for 65.5 s);
// minutes are not limited to two digits. A value that is not finite, is below 0 or is too
// large for a 64-bit count of seconds gives "00:00:00".
juce::String formatTimeLabel (double seconds);

// Draws the drawable centred in the area, scaled down to fit and never enlarged, at the opacity.
// The fitting transform stays set on the drawable. Draws nothing without a drawable.
void drawDrawableWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Drawable* drawable, float opacity);

// 1.0 for an enabled component (its parents asked too), 0.5 (alpha byte 128) otherwise.
juce::uint8 enabledAlpha (const juce::Component& component);

// The rounded background of the transport's play and stop buttons: a controlColour rim around
// controlDarkColour while pressed, controlColour under the mouse, panelColour otherwise.
void fillTransportButtonBackground (juce::Graphics& g, int width, int height, bool isHighlighted, bool isDown);

// A slider that is all track: its bounds are the whole control and it shows no value box.
juce::Slider::SliderLayout fullSliderLayout (juce::Slider& slider);

// The slider's value and maximum as time labels in the bottom-left and bottom-right sixths of
// the control, in a row of a quarter of its height starting at y.
void drawSliderTimeLabels (juce::Graphics& g, juce::Slider& slider, int width, int height, int y, juce::Colour colour);

} // namespace orlavo

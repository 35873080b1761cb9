/*
 * Shared drawing helpers for the look-and-feel classes: time labels for sliders, fitting a
 * drawable into an area, the alpha for disabled controls, the rimmed background of the transport
 * buttons, and a slider layout that is all track. None of them keeps state; each works only on its
 * arguments and the palette colours.
 */
#include "ui/lookandfeel/LookAndFeelDrawing.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

#include <cmath>
#include <cstdint>

namespace orlavo
{

namespace
{
juce::String twoDigits (int64_t value)
{
    // paddedLeft pads up to two characters and never cuts, so 125 minutes stays "125"; this is why
    // minutes can run past two digits.
    return juce::String (value).paddedLeft ('0', 2);
}
} // namespace

juce::String formatTimeLabel (double seconds)
{
    // A video can report any length; converting a NaN, negative or out-of-range double to an
    // integer is undefined, so those read as nothing.
    if (! std::isfinite (seconds) || seconds < 0.0 || seconds >= 9.0e18)
        return "00:00:00";

    const auto whole = static_cast<int64_t> (std::floor (seconds));
    // floor takes the fraction, so 65.5 s gives whole 65 and hundredths 50, then 65 / 60 = 1 and
    // 65 % 60 = 5, which gives "01:05:50".
    const auto hundredths = static_cast<int64_t> (std::floor ((seconds - static_cast<double> (whole)) * 100.0));
    return twoDigits (whole / 60) + ":" + twoDigits (whole % 60) + ":" + twoDigits (hundredths);
}

void drawDrawableWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::Drawable* drawable, float opacity)
{
    if (drawable == nullptr)
        return;

    // onlyReduceInSize keeps a small icon at its own size instead of enlarging it. The transform
    // is set again on each call, so one drawable can be drawn into different areas.
    drawable->setTransformToFit (area, juce::RectanglePlacement (juce::RectanglePlacement::centred
                                                                 | juce::RectanglePlacement::onlyReduceInSize));
    drawable->draw (g, opacity);
}

juce::uint8 enabledAlpha (const juce::Component& component)
{
    return component.isEnabled() ? juce::uint8 { 255 } : juce::uint8 { 128 };
}

void fillTransportButtonBackground (juce::Graphics& g, int width, int height, bool isHighlighted, bool isDown)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    g.setColour (controlColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (isDown ? controlDarkColour : (isHighlighted ? controlColour : panelColour));
    // The one-pixel inset leaves a controlColour rim, and jmax stops the inner size going negative
    // on buttons under 2 pixels. Under the mouse the fill matches the rim, so the rim does not
    // show.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 8.0f);
}

juce::Slider::SliderLayout fullSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Only sliderBounds is set, so the text box bounds stay empty and no value box is laid out.
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void drawSliderTimeLabels (juce::Graphics& g, juce::Slider& slider, int width, int height, int y, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (getCustomFont (5));
    // These are integer divisions: a control 600 x 40 gets 100-pixel label cells 10 pixels high.
    const auto sixth = width / 6;
    const auto rowHeight = height / 4;
    g.drawFittedText (formatTimeLabel (slider.getValue()), { 0, y, sixth, rowHeight }, juce::Justification::bottomLeft, 1);
    g.drawFittedText (formatTimeLabel (slider.getMaximum()), { width - sixth, y, sixth, rowHeight },
                      juce::Justification::bottomRight, 1);
}

} // namespace orlavo

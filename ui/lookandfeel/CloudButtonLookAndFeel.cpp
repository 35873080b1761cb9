/*
 * Paints text buttons as bare text with an optional tick image: nothing behind them, dimmed text
 * unless toggled on or under the mouse, and the tick beside a toggled button's text. The text
 * indents follow the framework's text-button layout.
 */
#include "ui/lookandfeel/CloudButtonLookAndFeel.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

CloudButtonLookAndFeel::CloudButtonLookAndFeel()
    : tickImage (juce::ImageCache::getFromMemory (OrlavoResources::valid_png, OrlavoResources::valid_pngSize))
{
}

// Left empty so no background is painted.
void CloudButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font CloudButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getCustomFont (5);
}

void CloudButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    const auto on = button.getToggleState();
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto text = button.getButtonText();

    g.setFont (font);
    // An alpha of 0xb2 is about 70 %.
    g.setColour (on || isHighlighted ? textColour : textColour.withAlpha (juce::uint8 { 0xb2 }));

    // The framework's own text-button indents.
    const auto yIndent = juce::jmin (4, juce::roundToInt (static_cast<float> (height) * 0.3f));
    const auto cornerSize = juce::jmin (width, height) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = width - leftIndent - rightIndent;
    // The tick is half the button's height, for example 20 pixels on a 40-pixel button.
    const auto tick = static_cast<float> (height) * 0.5f;

    // A selected button's text moves left by half the tick's width to make room for it.
    if (textWidth > 0)
    {
        // The shift is half the tick: 10 pixels on a 40-pixel button.
        const auto x = on ? static_cast<int> (static_cast<float> (leftIndent) - tick * 0.5f) : leftIndent;
        g.drawFittedText (text, x, yIndent, textWidth, height - yIndent * 2, juce::Justification::centred, 2);
    }

    // The tick goes 8 pixels right of where the centred, unshifted text ends, even when there
    // is no room for the text.
    if (on)
    {
        const auto textPixels = static_cast<int> (font.getStringWidthFloat (text));
        // For a 200 × 40 button, a 16-pixel font and 60-pixel text, both indents are 10, textWidth
        // is 180 and tickX is (180 − 60) / 2 + 10 + 60 + 8 = 138; tickY is (40 − 20) / 2 = 10.
        const auto tickX = static_cast<int> (static_cast<float> (textWidth - textPixels) * 0.5f + static_cast<float> (leftIndent + textPixels + 8));
        const auto tickY = static_cast<int> ((static_cast<float> (height) - tick) * 0.5f);
        const auto tickSide = static_cast<int> (tick);
        g.drawImage (tickImage, tickX, tickY, tickSide, tickSide, 0, 0, tickImage.getWidth(), tickImage.getHeight());
    }
}

} // namespace orlavo

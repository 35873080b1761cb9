/*
 * Draws the media selector's buttons in two passes. The background pass draws the rim, the fill
 * for the button's state and the chevron, and the text pass writes the label in the space left of
 * the chevron. The colour passed in for the background is ignored.
 */
#include "ui/lookandfeel/MediaButtonLookAndFeel.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

void MediaButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isHighlighted, bool isDown)
{
    // The inner box is the button less a one-pixel rim on each side, floored at zero.
    const auto innerWidth = static_cast<float> (juce::jmax (0, button.getWidth() - 2));
    const auto innerHeight = static_cast<float> (juce::jmax (0, button.getHeight() - 2));

    g.setColour (controlColour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 8.0f);

    auto inner = isHighlighted ? panelColour : backgroundDarkColour;

    // The pressed state wins over hover.
    if (isDown)
        inner = panelColour.darker (0.1f);

    g.setColour (inner);
    g.fillRoundedRectangle (1.0f, 1.0f, innerWidth, innerHeight, 8.0f);

    // The chevron tip is 12 pixels in from the inner right edge, with arms 4 pixels above and
    // below. A 100 x 40 button has a 98 x 38 inner box with its middle at 20, giving points
    // (83,16), (87,20) and (83,24).
    const auto middle = innerHeight / 2.0f + 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (innerWidth + 1.0f - 16.0f, middle - 4.0f);
    chevron.lineTo (innerWidth + 1.0f - 12.0f, middle);
    chevron.lineTo (innerWidth + 1.0f - 16.0f, middle + 4.0f);
    g.setColour (secondaryTextColour);
    g.strokePath (chevron, juce::PathStrokeType (2.0f));
}

void MediaButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto innerWidth = juce::jmax (0, button.getWidth() - 2);
    const auto innerHeight = juce::jmax (0, button.getHeight() - 2);

    g.setFont (getCustomFont (5));
    g.setColour (textColour);
    // The text starts 17 pixels in and ends 48 pixels before the inner right edge, which keeps it
    // clear of the chevron. A minimum horizontal scale of 1.0 shortens a long label instead of
    // squeezing it.
    g.drawFittedText (button.getButtonText(), { 17, 1, innerWidth - 48, innerHeight }, juce::Justification::left, 1, 1.0f);
}

} // namespace orlavo

/*
 * Draws the stop button as the shared transport background with a white 12 x 12 square centred on
 * it. The button's images and text play no part.
 */
#include "ui/lookandfeel/StopButtonLookAndFeel.h"

#include "model/Palette.h"
#include "ui/lookandfeel/LookAndFeelDrawing.h"

namespace orlavo
{

void StopButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isHighlighted, bool isDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    fillTransportButtonBackground (g, width, height, isHighlighted, isDown);

    g.setColour (textColour);
    // The square is centred from the button's size: a 50 x 40 button puts it at (19,14).
    g.fillRoundedRectangle (static_cast<float> (width) * 0.5f - 6.0f, static_cast<float> (height - 12) * 0.5f, 12.0f, 12.0f, 3.0f);
}

} // namespace orlavo

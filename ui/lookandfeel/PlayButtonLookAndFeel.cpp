/*
 * Draws the play/pause button as the shared transport background, then the pause icon while
 * isPlaying is set and the play icon otherwise. The icon is centred in the whole button at full
 * opacity and is never enlarged.
 */
#include "ui/lookandfeel/PlayButtonLookAndFeel.h"

#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

void PlayButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isHighlighted, bool isDown)
{
    fillTransportButtonBackground (g, button.getWidth(), button.getHeight(), isHighlighted, isDown);

    const auto icon = isPlaying ? getPauseIcon() : getPlayIcon();
    drawDrawableWithin (g, button.getLocalBounds().toFloat(), icon.get(), 1.0f);
}

} // namespace orlavo

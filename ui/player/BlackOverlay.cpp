/*
 * Fills its whole area with the page background at alpha 0x99 of 255.
 */
#include "ui/player/BlackOverlay.h"

#include "model/Palette.h"

namespace orlavo
{

void BlackOverlay::paint (juce::Graphics& g)
{
    g.fillAll (pageBackgroundColour.withAlpha (static_cast<juce::uint8> (0x99)));
}

} // namespace orlavo

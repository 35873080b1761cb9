/*
 * Paints the section's erase button as a filled circle in its section type's colour, with the
 * close image centred on it.
 */
#include "ui/timeline/EraseSectionButton.h"

#include "model/Palette.h"
#include "model/TimeMarker.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

EraseSectionButton::EraseSectionButton (const TimeMarker* markerToShow)
    : juce::TextButton ("X", {}),
      marker (markerToShow),
      closeImage (juce::ImageCache::getFromMemory (OrlavoResources::close_png, OrlavoResources::close_pngSize))
{
    setButtonText ("X");
}

void EraseSectionButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    // A null marker asks for the colour of type −1.
    auto colour = sectionTypeColour (marker != nullptr ? marker->type : -1);

    if (isMouseOver && ! isDown)
        colour = colour.brighter (0.2f);

    g.setColour (colour);
    g.fillEllipse (getLocalBounds().toFloat());

    // A 24-pixel button draws the image 18 pixels square, 3 pixels in from each edge, scaled from
    // its full size.
    const auto side = static_cast<int> (0.75f * static_cast<float> (getHeight()));
    g.drawImage (closeImage,
                 (getWidth() - side) / 2, (getHeight() - side) / 2, side, side,
                 0, 0, closeImage.getWidth(), closeImage.getHeight());
}

} // namespace orlavo

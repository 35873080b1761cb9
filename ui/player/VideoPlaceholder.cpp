/*
 * Paints the no-video panel and places its icon and import button, both from the player layout's
 * placement helpers, which take the component's current size.
 */
#include "ui/player/VideoPlaceholder.h"

#include "model/Palette.h"
#include "ui/player/PlayerLayout.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

VideoPlaceholder::VideoPlaceholder()
    : importButton (std::make_unique<juce::TextButton> ("Import new video")),
      icon (juce::Drawable::createFromImageData (OrlavoResources::broken_link_svg, OrlavoResources::broken_link_svgSize))
{
    addAndMakeVisible (*importButton);
}

VideoPlaceholder::~VideoPlaceholder() = default;

void VideoPlaceholder::paint (juce::Graphics& g)
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 32.0f);

    // The icon is null when the embedded image data could not be parsed; then only the panel is
    // drawn.
    if (icon == nullptr)
        return;

    // When the layout gives no placement for this size, the icon is left out.
    if (const auto placement = placeholderIconPlacement (icon->getDrawableBounds(), getWidth(), getHeight()))
        icon->draw (g, 1.0f, *placement);
}

void VideoPlaceholder::resized()
{
    importButton->setBounds (placeholderButtonBounds (getWidth(), getHeight()));
}

} // namespace orlavo

/*
 * Draws the search field as a dark rounded pill. The outline pass also draws the magnifier, so the
 * icon appears wherever the outline does. The image is loaded once, in the constructor, from the
 * embedded PNG through the image cache.
 */
#include "ui/lookandfeel/SearchBarLookAndFeel.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

SearchBarLookAndFeel::SearchBarLookAndFeel()
    : searchImage (juce::ImageCache::getFromMemory (OrlavoResources::search_png, OrlavoResources::search_pngSize))
{
}

void SearchBarLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (backgroundDarkColour);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 20.0f);
}

void SearchBarLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (controlColour);
    // The half-pixel offset and the one-pixel-smaller size place the one-pixel stroke on whole
    // pixels, inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f, 20.0f, 1.0f);

    const auto quarter = height / 4;
    const auto half = height / 2;
    // The magnifier is half the field's height and sits a quarter of the height in from the
    // top-left. At height 40 it is a 20 x 20 square at (10,10), scaled from the image's own size.
    g.drawImage (searchImage, quarter, quarter, half, half, 0, 0, searchImage.getWidth(), searchImage.getHeight());
}

} // namespace orlavo

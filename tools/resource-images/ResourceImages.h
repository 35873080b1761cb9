#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orlavo
{

// One PNG of resources/ that this generator draws.
struct ResourceImage
{
    const char* fileName;
    int width;
    int height;
};

// Every generated PNG, in the order they are written.
const std::vector<ResourceImage>& resourceImages();

// Draws the image of that file name at its size; a null image for a name not listed. Drawing
// is deterministic, so the committed files can be checked against it. Message thread (the
// wordmarks use the embedded typefaces).
juce::Image drawResourceImage (const juce::String& fileName);

} // namespace orlavo

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orlavo
{

// The largest area of the given width-to-height ratio that fits the bounds, centred in them.
// A ratio that is not positive gives the bounds themselves.
juce::Rectangle<float> fitVideoFrame (double aspectRatio, juce::Rectangle<float> bounds);

// The same in whole pixels: the fitted area with its edges rounded to the nearest pixel, at
// least one pixel wide and high when the area is not empty. The playback thread scales frames to
// this size and the view copies them to this place, so both must agree to the pixel.
juce::Rectangle<int> fitVideoFramePixels (double aspectRatio, juce::Rectangle<int> area);

} // namespace orlavo

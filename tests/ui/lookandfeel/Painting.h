#pragma once

// Painting look-and-feel calls into images and reading them back, for the look-and-feel tests.
#include "support/ComponentTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace orlavo::test
{

// A transparent ARGB image of the size with whatever the function paints into it.
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        paint (g);
    }
    return image;
}

// Whether every channel (alpha included) lies within the tolerance; semi-transparent pixels
// lose a step or two to premultiplication.
inline testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 0)
{
    const auto near = [tolerance] (int a, int b)
    {
        return std::abs (a - b) <= tolerance;
    };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true)
                                       << " (tolerance " << tolerance << ")";
}

inline testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0)
{
    return coloursNear (pixelAt (image, x, y), expected, tolerance) << " at " << x << ", " << y;
}

// The largest alpha in the area: how opaque whatever was drawn there (text, say) came out.
inline int largestAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int largest = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            largest = std::max (largest, static_cast<int> (pixelAt (image, x, y).getAlpha()));

    return largest;
}

// The leftmost column in the area holding a pixel of the colour (fully opaque), or -1.
inline int leftmostPixelOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());

    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (pixelAt (image, x, y) == colour)
                return x;

    return -1;
}

inline bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return leftmostPixelOf (image, area, colour) >= 0;
}

} // namespace orlavo::test

/*
 * Fits a picture of a given aspect ratio into a rectangle, first in exact coordinates and then in
 * whole pixels, so that the scaler and the view compute the same area.
 */
#include "media/VideoFrameFit.h"

#include <algorithm>
#include <cmath>

namespace orlavo
{

juce::Rectangle<float> fitVideoFrame (double aspectRatio, juce::Rectangle<float> bounds)
{
    if (! (aspectRatio > 0.0) || ! std::isfinite (aspectRatio) || bounds.isEmpty())
        return bounds;

    auto width = bounds.getWidth();
    // Try the full width first: 1000 by 500 bounds at 16/9 give a height of 562.5, too tall, so
    // the height becomes 500 and the width about 888.9.
    auto height = static_cast<float> (width / aspectRatio);

    if (height > bounds.getHeight())
    {
        height = bounds.getHeight();
        width = static_cast<float> (height * aspectRatio);
    }

    return bounds.withSizeKeepingCentre (width, height);
}

juce::Rectangle<int> fitVideoFramePixels (double aspectRatio, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return area;

    const auto fitted = fitVideoFrame (aspectRatio, area.toFloat());
    const auto left = static_cast<int> (std::lround (fitted.getX()));
    const auto top = static_cast<int> (std::lround (fitted.getY()));
    // Rounding can collapse a sliver to zero; the one-pixel minimum prevents that, and the
    // intersection keeps the widened edge inside the area.
    const auto right = std::max (left + 1, static_cast<int> (std::lround (fitted.getRight())));
    const auto bottom = std::max (top + 1, static_cast<int> (std::lround (fitted.getBottom())));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).getIntersection (area);
}

} // namespace orlavo

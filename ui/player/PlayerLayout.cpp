/*
 * Turns the video player's size into child rectangles using fixed margins and integer or
 * single-precision arithmetic, so the same numbers come out every time without a window.
 */
#include "ui/player/PlayerLayout.h"

#include <algorithm>

namespace orlavo
{

MediaSelectorLayout mediaSelectorLayout (int width)
{
    // Example: width 324 gives an inner width of 292, a button of 204 (292 × 0.7 = 204.4,
    // truncated) and a label of 88.
    const auto inner = width - 32;
    const auto buttonWidth = static_cast<int> (static_cast<float> (inner) * 0.7f);
    const auto labelWidth = inner - buttonWidth;

    // Rows start at 16 and 72 and are 40 high, leaving 16 pixels between them.
    return { { 16, 16, labelWidth, 40 },
             { labelWidth + 16, 16, buttonWidth, 40 },
             { 16, 72, labelWidth, 40 },
             { labelWidth + 16, 72, buttonWidth, 40 } };
}

juce::Rectangle<int> placeholderButtonBounds (int width, int height)
{
    // Integer halving rounds toward zero: width 300 puts the button at x 77.
    return { (width - 145) / 2, (height - 40) / 2, 145, 40 };
}

std::optional<juce::AffineTransform> placeholderIconPlacement (juce::Rectangle<float> iconBounds, int width, int height)
{
    if (iconBounds.getWidth() <= 0.0f || iconBounds.getHeight() <= 0.0f)
        return juce::AffineTransform();

    const auto areaWidth = static_cast<float> (width);
    const auto areaHeight = static_cast<float> (height) - 3.0f * iconBounds.getHeight();
    const auto scale = std::min ({ 1.0f, areaWidth / iconBounds.getWidth(), areaHeight / iconBounds.getHeight() });

    // The negated test also treats a NaN scale as no room.
    if (! (scale > 0.0f))
        return std::nullopt;

    const auto area = juce::Rectangle<float> (0.0f, 0.0f, areaWidth, areaHeight);
    const auto placed = iconBounds.withSizeKeepingCentre (iconBounds.getWidth() * scale, iconBounds.getHeight() * scale)
                            .withCentre (area.getCentre());

    // Moves the icon's top-left to the origin, scales it, then moves it to the placed rectangle's
    // top-left.
    return juce::AffineTransform::translation (-iconBounds.getX(), -iconBounds.getY())
        .scaled (scale)
        .translated (placed.getX(), placed.getY());
}

VideoPlayerLayout videoPlayerLayout (int width, int height)
{
    VideoPlayerLayout layout;
    layout.logo = { 16, 16, 160, 48 };
    layout.mediaSelector = { 16, 80, 324, 128 };
    layout.saveButton = { 16, 224, 154, 40 };
    layout.exportButton = { 16 + 324 / 2 + 8, 224, 154, 40 };
    // The video starts at x 356, is width − 372 wide and height − 258 high, so its bottom lies 242
    // above the page's.
    layout.video = { 356, 16, width - 340 - 32, height - 182 - 44 - 32 };

    // The buttons' offsets as fractions of the play button's 62 × 44, in single precision.
    constexpr float playWidth = 62.0f;
    constexpr float playHeight = 44.0f;
    const auto playOffset = 0.2f * playWidth;
    const auto stopOffset = 0.8f * playWidth;
    const auto stopDrop = 0.2f * playHeight;

    const auto middle = static_cast<float> (layout.video.getX() + layout.video.getWidth() / 2);
    const auto playY = layout.video.getBottom() + 16;
    // Example: a 1000-wide player gives a 628-wide video, middle 670, play offset 12.4 and playX
    // 663.6, truncated to 663.
    const auto playX = middle + 6.0f - playOffset;
    const auto stopX = middle - stopOffset - 6.0f - playOffset;
    const auto stopY = static_cast<float> (playY) + stopDrop;

    layout.playButton = { static_cast<int> (playX), playY, 62, 44 };
    layout.stopButton = { static_cast<int> (stopX), static_cast<int> (stopY), 49, 35 };
    layout.transport = { 0, height - 150, width, 150 };
    return layout;
}

} // namespace orlavo

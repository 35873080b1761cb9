#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace orlavo
{

// Where the video player's children go; every number is pure arithmetic on the component's
// size, so it is tested without a window.

// The media selector's two rows: a label taking 30 % of the inner width and a button the rest,
// with no gap between them.
struct MediaSelectorLayout
{
    juce::Rectangle<int> videoLabel, fileButton, audioLabel, audioButton;
};

MediaSelectorLayout mediaSelectorLayout (int width);

// The placeholder's "Import new video" button: 145 × 40, centred with integer halving.
juce::Rectangle<int> placeholderButtonBounds (int width, int height);

// Places an icon whose drawn content covers iconBounds centred in the area above the button,
// (0, 0, width, height − 3 × the icon's height), never enlarged. Without icon bounds the icon keeps
// its own placement; when the area leaves no room (a scale of 0 or below, which would mirror the
// icon) there is nothing to draw.
std::optional<juce::AffineTransform> placeholderIconPlacement (juce::Rectangle<float> iconBounds, int width, int height);

struct VideoPlayerLayout
{
    juce::Rectangle<int> logo, mediaSelector, saveButton, exportButton, video, playButton, stopButton, transport;
};

// The player's children at the given size. The video (also the placeholder's and the debug view's
// area) takes the right-hand part above the transport; the play button stands just right of the
// video's centre line below it and the stop button to its left. The buttons' offsets are worked
// in single precision, left to right, then truncated.
VideoPlayerLayout videoPlayerLayout (int width, int height);

} // namespace orlavo

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orlavo
{

// The numbers of a cloud of pill-shaped buttons: rows centred within 640 pixels, 24 pixels
// between buttons, 66 pixels from one row to the next, every button 48 pixels high.
namespace cloudLayout
{
inline constexpr int rowWidth = 640;
inline constexpr int gap = 24;
inline constexpr int rowStep = 66;
inline constexpr int buttonHeight = 48;
inline constexpr int minimumWidth = 100;
} // namespace cloudLayout

// One button of a cloud as the layout sees it. The layout writes visible and bounds; a hidden
// button keeps the position it had.
struct CloudSlot
{
    juce::String text;
    bool visible = true;
    juce::Rectangle<int> bounds;
};

// 8 pixels per character (code point) plus 60, at least 100.
int cloudButtonWidth (const juce::String& text) noexcept;

// True when the filter is empty or the text contains it anywhere, ignoring case.
bool cloudFilterMatches (const juce::String& text, const juce::String& filter);

// Decides each slot's visibility and size, places the visible ones in centred rows and returns
// the height of the laid-out rows. A row holds at least one button, even one wider than a row.
// After a closed row the next row starts 66 pixels lower unless the row ended with the last slot
// of the whole list, so hidden slots at the end still add a row step.
int layoutCloud (std::vector<CloudSlot>& slots, const juce::String& filter);

// The alpha byte of a cloud button's colours: full when hovered or selected, 70 % otherwise
// (0.7 × 255 rounded to the nearest, ties to even: 178).
juce::uint8 cloudButtonAlpha (bool fullColour) noexcept;

} // namespace orlavo

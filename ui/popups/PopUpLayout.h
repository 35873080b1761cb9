#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orlavo
{

// One card of a pop-up: a full-width strip one pixel shorter than its row, so neighbouring cards
// show a one-pixel gap. The first card has rounded top corners, the last rounded bottom corners.
struct PopUpCard
{
    juce::Rectangle<int> area;
    float cornerSize = 0.0f; // 8, limited to half the card's width and half its drawn height
    bool roundTop = false;
    bool roundBottom = false;
};

// The cards of a pop-up of the given width, one per row height, from the top.
std::vector<PopUpCard> popUpCards (const std::vector<int>& rowHeights, int width);

// A 40-pixel-high control centred in each card, 16 pixels in from either side.
std::vector<juce::Rectangle<int>> popUpCardControls (const std::vector<int>& rowHeights, int width);

// Where the title label sits before a pop-up places it in its first card.
juce::Rectangle<int> popUpTitleBounds (int width) noexcept;

// The section settings pop-up: one control per card, the brand-melody mark beside the toggle.
struct SectionSettingsLayout
{
    juce::Rectangle<int> title, typeBox, brandMelodyToggle, reshuffleButton, brandMark;
};

// The row heights of the section settings pop-up: 52, 72, 52, 72 (248 in all).
const std::vector<int>& sectionSettingsRowHeights();

SectionSettingsLayout sectionSettingsLayout (int width);

// The export and remove-section pop-ups: the title in the first card, two buttons of equal width
// with 12 pixels between them in the second.
struct TwoButtonLayout
{
    juce::Rectangle<int> title, left, right;
};

// The row heights of the two-button pop-ups: 52, 52.
const std::vector<int>& twoButtonRowHeights();

TwoButtonLayout twoButtonLayout (int width);

// The audio-universe selector. The cloud inside the viewport is laid out 632 pixels wide.
struct SelectorLayout
{
    juce::Rectangle<int> closeButton, title, searchField, viewport, selectButton;
};

inline constexpr int selectorCloudWidth = 632;

SelectorLayout selectorLayout (int width, int height);

} // namespace orlavo

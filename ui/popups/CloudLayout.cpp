/*
 * Holds the pure geometry of a button cloud: widths from text length, case-insensitive filter
 * matching, greedy row packing and the alpha for hovered or selected buttons. layoutCloud adds
 * visible slots to a row until the next visible one would not fit, then centres the row in 640
 * pixels.
 */
#include "ui/popups/CloudLayout.h"

#include <cmath>

namespace orlavo
{

int cloudButtonWidth (const juce::String& text) noexcept
{
    // E.g. "Jazz" gives 8 × 4 + 60 = 92, raised to 100; a ten-character name gives 140.
    return juce::jmax (8 * text.length() + 60, cloudLayout::minimumWidth);
}

bool cloudFilterMatches (const juce::String& text, const juce::String& filter)
{
    return filter.isEmpty() || text.containsIgnoreCase (filter);
}

int layoutCloud (std::vector<CloudSlot>& slots, const juce::String& filter)
{
    for (auto& slot : slots)
    {
        slot.visible = cloudFilterMatches (slot.text, filter);
        slot.bounds.setSize (cloudButtonWidth (slot.text), cloudLayout::buttonHeight);
    }

    // Returns 0 when no visible slot follows, which forces the current row to close.
    const auto nextVisibleWidth = [&slots] (size_t after)
    {
        for (auto i = after + 1; i < slots.size(); ++i)
            if (slots[i].visible)
                return slots[i].bounds.getWidth();

        return 0;
    };

    int y = 0;
    std::vector<CloudSlot*> row;
    int sum = 0;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        auto& slot = slots[i];

        if (! slot.visible)
            continue;

        row.push_back (&slot);
        sum += slot.bounds.getWidth();

        const auto next = nextVisibleWidth (i);
        const auto rowWidth = sum + cloudLayout::gap * (static_cast<int> (row.size()) - 1);

        // Keeps going while the row plus a gap plus the next button stays below 640. Four 140-wide
        // buttons: 468 < 476 admits the fourth, giving a 632-wide row; a fifth would need 632 <
        // 476, so the row closes.
        if (next != 0 && rowWidth < cloudLayout::rowWidth - cloudLayout::gap - next)
            continue;

        // The 632 row starts at x = 4; a lone button 700 wide starts at x = -30 and overhangs both
        // sides.
        auto x = static_cast<int> ((cloudLayout::rowWidth - rowWidth) * 0.5);

        for (auto* placed : row)
        {
            placed->bounds.setPosition (x, y);
            x += placed->bounds.getWidth() + cloudLayout::gap;
        }

        row.clear();
        sum = 0;

        if (i + 1 < slots.size())
            y += cloudLayout::rowStep;
    }

    // With no visible slot, or an empty list, no row closes and the result is still 48.
    return y + cloudLayout::buttonHeight;
}

juce::uint8 cloudButtonAlpha (bool fullColour) noexcept
{
    const auto alpha = fullColour ? 1.0f : 0.7f;
    return static_cast<juce::uint8> (std::nearbyint (alpha * 255.0f));
}

} // namespace orlavo

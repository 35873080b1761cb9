/*
 * Computes the pixel rectangles of the pop-ups. Rows stack from y 0 with no spacing; popUpCards
 * turns them into painted cards and popUpCardControls into one centred control per row. Each
 * pop-up's layout function picks from those or places fixed rectangles of its own.
 */
#include "ui/popups/PopUpLayout.h"

namespace orlavo
{

namespace
{
constexpr int controlHeight = 40;
constexpr int sideMargin = 16;
constexpr float cardCorner = 8.0f;
} // namespace

std::vector<PopUpCard> popUpCards (const std::vector<int>& rowHeights, int width)
{
    std::vector<PopUpCard> cards;
    int top = 0;

    for (size_t i = 0; i < rowHeights.size(); ++i)
    {
        const auto height = rowHeights[i];
        PopUpCard card;
        // Height minus one leaves the one-pixel gap: rows {52, 52} at width 300 give {0, 0, 300,
        // 51} and {0, 52, 300, 51}.
        card.area = { 0, top, width, height - 1 };
        // The corner never exceeds half the card, so a thin card still gets a drawable shape; a
        // 51-pixel card keeps 8.
        card.cornerSize = juce::jmin (cardCorner, static_cast<float> (width) * 0.5f, static_cast<float> (height - 1) * 0.5f);
        card.roundTop = (i == 0);
        card.roundBottom = (i + 1 == rowHeights.size());
        cards.push_back (card);
        top += height;
    }

    return cards;
}

std::vector<juce::Rectangle<int>> popUpCardControls (const std::vector<int>& rowHeights, int width)
{
    std::vector<juce::Rectangle<int>> controls;
    int top = 0;

    for (const auto height : rowHeights)
    {
        // A 52 row puts the control at top + 6, a 72 row at top + 16; width 300 gives a control
        // 268 wide.
        controls.emplace_back (sideMargin, top + (height - controlHeight) / 2, width - 2 * sideMargin, controlHeight);
        top += height;
    }

    return controls;
}

juce::Rectangle<int> popUpTitleBounds (int width) noexcept
{
    return { 0, 6, width, 30 };
}

const std::vector<int>& sectionSettingsRowHeights()
{
    static const std::vector<int> heights { 52, 72, 52, 72 };
    return heights;
}

SectionSettingsLayout sectionSettingsLayout (int width)
{
    const auto controls = popUpCardControls (sectionSettingsRowHeights(), width);
    SectionSettingsLayout layout;
    layout.title = controls[0];
    layout.typeBox = controls[1];
    layout.brandMelodyToggle = controls[2];
    layout.reshuffleButton = controls[3];
    // Fixed at x 156; with the rows 52, 72, 52, 72 the toggle sits at y 130, so the mark is at y
    // 140.
    layout.brandMark = { 156, layout.brandMelodyToggle.getY() + 10, 20, 20 };
    return layout;
}

const std::vector<int>& twoButtonRowHeights()
{
    static const std::vector<int> heights { 52, 52 };
    return heights;
}

TwoButtonLayout twoButtonLayout (int width)
{
    const auto inner = width - 2 * sideMargin;
    const auto half = inner / 2;
    TwoButtonLayout layout;
    layout.title = popUpCardControls (twoButtonRowHeights(), width)[0];
    // Width 300: inner 268, half 134, so both buttons are 128 wide, left at x 16, right at x 156
    // ending at 284, 12 apart.
    layout.left = { sideMargin, 58, half - 6, controlHeight };
    layout.right = { half + 22, 58, half - 6, controlHeight };
    return layout;
}

SelectorLayout selectorLayout (int width, int height)
{
    SelectorLayout layout;
    layout.closeButton = { width - 56, 12, 40, 40 };
    layout.title = { 24, 62, width - 48, 39 };
    layout.searchField = { (width - 490) / 2, 140, 490, 40 };
    layout.viewport = { (width - 640) / 2, layout.searchField.getBottom() + 20, 640, 260 };
    layout.selectButton = { (width - 208) / 2, height - 103, 208, 40 };
    return layout;
}

} // namespace orlavo

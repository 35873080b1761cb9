/*
 * Pins the pixel rectangles that the pop-up layout functions return for given sizes, calling the
 * free functions directly with no components. popUpCards stacks card heights into areas separated
 * by one-pixel gaps and rounds only the outer corners. The section-settings, two-button and
 * selector layouts place their controls inside such cards, centred or split across the width.
 */
#include "ui/popups/PopUpLayout.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using Rect = juce::Rectangle<int>;

// At width 300 each control keeps 16-pixel side margins (16 + 268 + 16) and is 40 high, centred in
// cards of heights 52, 72, 52 and 72 that start at y 0, 52, 124 and 176. For example, the second
// card's area is 71 high, so the control starts at 52 + (71 − 40) / 2 = 67.5, which gives 68. The
// four cards total 248, the height the pop-up tests use.
TEST (PopUpLayout, SectionSettingsCentresOneControlPerCard)
{
    const auto layout = sectionSettingsLayout (300);
    EXPECT_EQ (layout.title, Rect (16, 6, 268, 40));
    EXPECT_EQ (layout.typeBox, Rect (16, 68, 268, 40));
    EXPECT_EQ (layout.brandMelodyToggle, Rect (16, 130, 268, 40));
    EXPECT_EQ (layout.reshuffleButton, Rect (16, 192, 268, 40));
    EXPECT_EQ (layout.brandMark, Rect (156, 140, 20, 20));
    EXPECT_EQ (popUpTitleBounds (300), Rect (0, 6, 300, 30));
}

// Each card's area is one pixel shorter than its height, and the next card starts at the full
// height: 52 gives y 0..50 and then a card at 52. The expected corner sizes follow min(8, half the
// width, half the area height): width 12 with a 9-high area gives 4.5, and with a 51-high area
// gives 6. Only the first card rounds its top and only the last rounds its bottom.
TEST (PopUpLayout, CardsLeaveAOnePixelGapAndRoundOnlyTheOuterCorners)
{
    const struct
    {
        const char* what;
        std::vector<int> heights;
        int width;
        std::vector<PopUpCard> cards;
    } cases[] = {
        { "section settings", { 52, 72, 52, 72 }, 300, { { { 0, 0, 300, 51 }, 8.0f, true, false }, { { 0, 52, 300, 71 }, 8.0f, false, false }, { { 0, 124, 300, 51 }, 8.0f, false, false }, { { 0, 176, 300, 71 }, 8.0f, false, true } } },
        { "two cards", { 52, 52 }, 300, { { { 0, 0, 300, 51 }, 8.0f, true, false }, { { 0, 52, 300, 51 }, 8.0f, false, true } } },
        { "corners limited by a narrow width and a short card", { 10, 52 }, 12, { { { 0, 0, 12, 9 }, 4.5f, true, false }, { { 0, 10, 12, 51 }, 6.0f, false, true } } },
        { "one card rounds all four corners", { 52 }, 300, { { { 0, 0, 300, 51 }, 8.0f, true, true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto cards = popUpCards (c.heights, c.width);
        ASSERT_EQ (cards.size(), c.cards.size());

        for (size_t i = 0; i < cards.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (cards[i].area, c.cards[i].area);
            EXPECT_FLOAT_EQ (cards[i].cornerSize, c.cards[i].cornerSize);
            EXPECT_EQ (cards[i].roundTop, c.cards[i].roundTop);
            EXPECT_EQ (cards[i].roundBottom, c.cards[i].roundBottom);
        }
    }
}

TEST (PopUpLayout, TwoButtonPopUpsSplitTheSecondCard)
{
    const struct
    {
        int width;
        Rect title, left, right;
    } rows[] = {
        { 300, { 16, 6, 268, 40 }, { 16, 58, 128, 40 }, { 156, 58, 128, 40 } },
        { 301, { 16, 6, 269, 40 }, { 16, 58, 128, 40 }, { 156, 58, 128, 40 } },
        { 400, { 16, 6, 368, 40 }, { 16, 58, 178, 40 }, { 206, 58, 178, 40 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        const auto layout = twoButtonLayout (row.width);
        EXPECT_EQ (layout.title, row.title);
        EXPECT_EQ (layout.left, row.left);
        EXPECT_EQ (layout.right, row.right);
        EXPECT_EQ (layout.right.getRight(), row.width - 16 - (row.width % 2));
    }
}

// At 720×590 the search field (115 + 490 + 115), the viewport (40 + 640 + 40) and the select
// button (256 + 208 + 256) are centred horizontally; the close button sits 16 from the right edge
// (720 − 16 − 40 = 664).
TEST (PopUpLayout, SelectorAtItsOpenedSize)
{
    const auto layout = selectorLayout (720, 590);
    EXPECT_EQ (layout.closeButton, Rect (664, 12, 40, 40));
    EXPECT_EQ (layout.title, Rect (24, 62, 672, 39));
    EXPECT_EQ (layout.searchField, Rect (115, 140, 490, 40));
    EXPECT_EQ (layout.viewport, Rect (40, 200, 640, 260));
    EXPECT_EQ (layout.selectButton, Rect (256, 487, 208, 40));
}

} // namespace
} // namespace orlavo

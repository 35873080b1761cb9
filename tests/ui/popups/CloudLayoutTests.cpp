/*
 * Tests layoutCloud, which sets each slot's visibility from a case-insensitive filter, places the
 * visible slots in centred rows and returns the content height, and also tests the
 * cloudButtonWidth and cloudButtonAlpha helpers. The table's numbers share one pattern: a 640-wide
 * row, 24-pixel gaps between buttons, and 48-pixel rows placed 66 apart. Each case works on a copy
 * of its slots, because the layout writes visibility and bounds back into them.
 */
#include "ui/popups/CloudLayout.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// Every slot starts visible with empty bounds, and names are read as UTF-8.
std::vector<CloudSlot> slotsNamed (std::initializer_list<const char*> names)
{
    std::vector<CloudSlot> slots;

    for (const auto* name : names)
        slots.push_back ({ juce::String::fromUTF8 (name), true, {} });

    return slots;
}

// Five 100-wide names take 5 × 100 + 4 × 24 = 596, so the row starts at (640 − 596) / 2 = 22; a
// 772-wide name starts at (640 − 772) / 2 = −66; widths of 180 and 100 make a 304-wide row
// starting at 168.
TEST (CloudLayout, PlacesRowsAsTheNumbersSay)
{
    const struct
    {
        const char* what;
        std::vector<CloudSlot> slots;
        juce::String filter;
        std::vector<juce::Rectangle<int>> bounds; // of the visible slots, in list order
        int contentHeight;
    } cases[] = {
        { "five short names share one centred row",
          slotsNamed ({ "Lofi", "Jazz", "Rock", "Folk", "Soul" }),
          {},
          { { 22, 0, 100, 48 }, { 146, 0, 100, 48 }, { 270, 0, 100, 48 }, { 394, 0, 100, 48 }, { 518, 0, 100, 48 } },
          48 },
        { "a sixth short name starts a second row",
          slotsNamed ({ "Lofi", "Jazz", "Rock", "Folk", "Soul", "Funk" }),
          {},
          { { 22, 0, 100, 48 }, { 146, 0, 100, 48 }, { 270, 0, 100, 48 }, { 394, 0, 100, 48 }, { 518, 0, 100, 48 }, { 270, 66, 100, 48 } },
          114 },
        { "a fifteen-character name is 180 wide",
          slotsNamed ({ "Fifteen letters" }),
          {},
          { { 230, 0, 180, 48 } },
          48 },
        { "a name wider than a row gets a row of its own, starting left of it",
          slotsNamed ({ "Lofi", "This name is so very long that it needs more than six hundred and forty pixels on its own", "Jazz" }),
          {},
          { { 270, 0, 100, 48 }, { -66, 66, 772, 48 }, { 270, 132, 100, 48 } },
          180 },
        { "a filter matches anywhere, in any letter case",
          slotsNamed ({ "Lofi", "Hello", "Rock" }),
          "LO",
          { { 208, 0, 100, 48 }, { 332, 0, 100, 48 } },
          114 },
        { "a filter that matches nothing leaves one empty row",
          slotsNamed ({ "Lofi", "Hello", "Rock" }),
          "zz",
          {},
          48 },
        { "a hidden last name still adds a row step",
          slotsNamed ({ "Am", "Bm", "C" }),
          "m",
          { { 208, 0, 100, 48 }, { 332, 0, 100, 48 } },
          114 },
        { "no names at all",
          slotsNamed ({}),
          {},
          {},
          48 },
        { "names in other scripts count code points, not bytes",
          slotsNamed ({ "\xc3\x9c"
                        "ber Klangmusik",
                        "\xe9\x9f\xb3\xe6\xa5\xbd" }),
          {},
          { { 168, 0, 180, 48 }, { 372, 0, 100, 48 } },
          48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto slots = c.slots;
        EXPECT_EQ (layoutCloud (slots, c.filter), c.contentHeight);
        std::vector<juce::Rectangle<int>> visibleBounds;

        // Only visible slots are collected, because hidden ones keep whatever bounds they had
        // before.
        for (const auto& slot : slots)
            if (slot.visible)
                visibleBounds.push_back (slot.bounds);

        EXPECT_EQ (visibleBounds, c.bounds);
    }
}

TEST (CloudLayout, FilterHidesWithoutMovingAndClearingShowsAllAgain)
{
    auto slots = slotsNamed ({ "Lofi", "Hello", "Rock" });
    layoutCloud (slots, {});
    // The unfiltered pass fixes Rock's bounds, and while Rock is hidden by "lo" those bounds stay
    // as they were.
    const auto rockBefore = slots[2].bounds;

    EXPECT_EQ (layoutCloud (slots, "lo"), 114);
    EXPECT_FALSE (slots[2].visible);
    EXPECT_EQ (slots[2].bounds, rockBefore);

    EXPECT_EQ (layoutCloud (slots, {}), 48);

    for (const auto& slot : slots)
        EXPECT_TRUE (slot.visible);

    // With all three shown again, the 348-wide row starts at (640 − 348) / 2 = 146.
    EXPECT_EQ (slots[0].bounds, juce::Rectangle<int> (146, 0, 100, 48));
}

TEST (CloudLayout, WidthsAndAlphas)
{
    const struct
    {
        const char* text;
        int width;
    } widths[] = {
        { "", 100 },
        { "Lofi", 100 },
        { "Fivee", 100 },
        { "Sixsix", 108 },
        { "Fifteen letters", 180 },
    };

    // Up to five code points the width stays at the 100 floor; after that it is 60 plus 8 per code
    // point, so 6 gives 108 and 15 gives 180.
    for (const auto& row : widths)
        EXPECT_EQ (cloudButtonWidth (row.text), row.width) << row.text;

    // Idle buttons use 178, about 70% of 255, and hovered or selected ones use full opacity.
    EXPECT_EQ (cloudButtonAlpha (false), 178);
    EXPECT_EQ (cloudButtonAlpha (true), 255);
}

} // namespace
} // namespace orlavo

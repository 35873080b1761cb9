/*
 * Tests the group of pill buttons that is built from a list of names and a starting index. The
 * fixture creates six buttons with index 1 selected and a width of 632. It records every index
 * passed to onButtonSelected and onButtonHovered, so each test can compare the reported sequence
 * with the toggle states it reads back through getButton. TestMouse drives clicks and hovers at
 * button centres taken from each button's bounds inside the group.
 */
#include "ui/popups/CloudButtonGroup.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using orlavo::test::TestMouse;

// getBounds is relative to the parent, so this centre is in the group's coordinates, which is what
// a TestMouse on the group is given.
juce::Point<float> centreOf (const juce::Component& child)
{
    return child.getBounds().getCentre().toFloat();
}

std::vector<bool> toggleStates (const CloudButtonGroup& group)
{
    std::vector<bool> states;

    for (int i = 0; i < group.getNumButtons(); ++i)
        states.push_back (group.getButton (i)->getToggleState());

    return states;
}

struct CloudButtonGroupTest : ::testing::Test
{
    CloudButtonGroupTest()
    {
        group.setSize (632, 200);
        group.onButtonSelected = [this] (int index)
        {
            selected.push_back (index);
        };
        group.onButtonHovered = [this] (int index)
        {
            hovered.push_back (index);
        };
    }

    CloudButtonGroup group { juce::StringArray { "Lofi", "Jazz", "Rock", "Folk", "Soul", "Funk" }, 1 };
    std::vector<int> selected, hovered;
};

TEST_F (CloudButtonGroupTest, StartsWithTheGivenButtonSelectedAndPlacedByTheLayout)
{
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, true, false, false, false, false }));
    // Six 100-wide buttons don't fit one row: five take 5 × 100 + 4 × 24 = 596, and the sixth
    // wraps to y 66, centred at (640 − 100) / 2 = 270, giving a height of 48 + 66 = 114.
    EXPECT_EQ (group.getContentHeight(), 114);
    EXPECT_EQ (group.getButton (5)->getBounds(), juce::Rectangle<int> (270, 66, 100, 48));

    for (int i = 0; i < group.getNumButtons(); ++i)
    {
        SCOPED_TRACE (i);
        // No button toggles itself on a click, so the selected state shown comes only from the
        // group.
        EXPECT_FALSE (group.getButton (i)->isToggleable());
        EXPECT_FALSE (group.getButton (i)->getClickingTogglesState());
        EXPECT_EQ (group.getButton (i)->getColourIndex(), i);
    }

    // Index 2 is past the end of two names, so nothing starts selected.
    const CloudButtonGroup outside (juce::StringArray { "Lofi", "Jazz" }, 2);
    EXPECT_EQ (toggleStates (outside), (std::vector<bool> { false, false }));
}

TEST_F (CloudButtonGroupTest, AClickSelectsOnlyThatButtonAndReportsItsIndex)
{
    TestMouse mouse (group);
    mouse.click (centreOf (*group.getButton (4)));
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, false, false, false, true, false }));

    mouse.click (centreOf (*group.getButton (5)));
    // Clicking the selected button again keeps it selected and reports its index once more, which
    // gives 4, 5, 5.
    mouse.click (centreOf (*group.getButton (5)));
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, false, false, false, false, true }));
    EXPECT_EQ (selected, (std::vector<int> { 4, 5, 5 }));
}

TEST_F (CloudButtonGroupTest, EnteringAButtonReportsAHoverAndLeavingItEndsIt)
{
    TestMouse mouse (group);
    mouse.move (centreOf (*group.getButton (2)));
    EXPECT_TRUE (group.getButton (2)->isHovered());
    EXPECT_EQ (hovered, std::vector<int> { 2 });

    mouse.move (centreOf (*group.getButton (3)));
    EXPECT_FALSE (group.getButton (2)->isHovered());
    EXPECT_TRUE (group.getButton (3)->isHovered());
    EXPECT_EQ (hovered, (std::vector<int> { 2, 3 }));
    EXPECT_TRUE (selected.empty());
}

TEST_F (CloudButtonGroupTest, FilterHidesButtonsAndRelaysTheRest)
{
    // "o" hides only Jazz and Funk; the four other buttons fit in one row.
    group.setFilter ("o");
    EXPECT_TRUE (group.getButton (0)->isVisible());
    EXPECT_FALSE (group.getButton (1)->isVisible());
    EXPECT_EQ (group.getContentHeight(), 114); // "Funk" is hidden but last: one more row step

    group.setFilter ("qq");
    // With every button hidden the height drops back to a single 48-pixel row.
    EXPECT_EQ (group.getContentHeight(), 48);

    for (int i = 0; i < group.getNumButtons(); ++i)
        EXPECT_FALSE (group.getButton (i)->isVisible()) << i;

    group.setFilter ({});

    for (int i = 0; i < group.getNumButtons(); ++i)
        EXPECT_TRUE (group.getButton (i)->isVisible()) << i;
}

TEST_F (CloudButtonGroupTest, WithoutCallbacksClicksAndHoversDoNothingElse)
{
    group.onButtonSelected = nullptr;
    group.onButtonHovered = nullptr;
    TestMouse mouse (group);

    for (int i = 0; i < group.getNumButtons(); ++i)
    {
        mouse.move (centreOf (*group.getButton (i)));
        mouse.click (centreOf (*group.getButton (i)));
    }

    EXPECT_TRUE (group.getButton (5)->getToggleState());
}

// A point inside the pill, clear of the centred text.
juce::Colour colourInside (const juce::Image& image, const juce::Component& button)
{
    // 14 pixels in from the left edge and 24 down, which is half of the 48-pixel height.
    return orlavo::test::pixelAt (image, button.getX() + 14, button.getY() + 24);
}

TEST_F (CloudButtonGroupTest, IdleButtonsShowSeventyPercentAndHoveredOrSelectedOnesFullColour)
{
    TestMouse mouse (group);
    mouse.move (centreOf (*group.getButton (3)));
    const auto image = orlavo::test::renderComponent (group);

    const struct
    {
        int index;
        int alpha;
    } rows[] = { { 0, 178 }, { 1, 255 }, { 3, 255 }, { 4, 178 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        EXPECT_NEAR (colourInside (image, *group.getButton (row.index)).getAlpha(), row.alpha, 2);
    }

    // Between the buttons nothing is drawn.
    EXPECT_EQ (orlavo::test::pixelAt (image, 134, 24).getAlpha(), 0);
}

} // namespace
} // namespace orlavo

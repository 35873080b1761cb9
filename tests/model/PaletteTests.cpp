/*
 * sectionTypeColour gives types 0 to 5 their own ARGB colours; every other value, whether 6,
 * negative or large, gives 0xff808080. The control colours are fixed values, and controlDarkColour
 * must equal controlColour.darker (0.5f). cloudButtonGradient returns a pair of colours that
 * repeats every seven indices.
 */
#include "model/Palette.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (Palette, SectionTypesHaveTheirColoursAndOthersAreGrey)
{
    const struct
    {
        int type;
        juce::uint32 argb;
    } rows[] = {
        { 0, 0xff4e2bde },
        { 1, 0xff1d9965 },
        { 2, 0xffd66f24 },
        { 3, 0xff119191 },
        { 4, 0xffc644a3 },
        { 5, 0xffb89a15 },
        { 6, 0xff808080 },
        { -1, 0xff808080 },
        { 1000, 0xff808080 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (sectionTypeColour (row.type).getARGB(), row.argb) << row.type;
}

TEST (Palette, ControlDarkIsControlDarkenedByHalf)
{
    // Both checks are needed: the fixed value and the darker (0.5f) result must agree, so changing
    // one colour without the other fails.
    EXPECT_EQ (controlDarkColour.getARGB(), 0xff191b2eu);
    EXPECT_EQ (controlDarkColour, controlColour.darker (0.5f));
    // Transparent black is all zero, alpha included.
    EXPECT_EQ (transparentBlackColour.getARGB(), 0u);
    EXPECT_EQ (accentColour.getARGB(), 0xff3339ecu);
}

TEST (Palette, CloudGradientPairRepeatsEverySevenAndNegativeIndicesTakeTheFirst)
{
    const struct
    {
        int index;
        juce::uint32 first;
        juce::uint32 second;
    } rows[] = {
        { 0, 0xff3a22e1, 0xff620c90 },
        { 1, 0xff2594ff, 0xff5533ff },
        { 2, 0xffbd344b, 0xff082440 },
        { 3, 0xff172368, 0xffe249af },
        { 4, 0xffb0325e, 0xfffaa681 },
        { 5, 0xffffec2a, 0xffdd5789 },
        { 6, 0xff21bdb8, 0xff280684 },
        { 7, 0xff3a22e1, 0xff620c90 },
        { 12, 0xffffec2a, 0xffdd5789 },
        { -3, 0xff3a22e1, 0xff620c90 },
        { -7, 0xff3a22e1, 0xff620c90 },
        { -8, 0xff3a22e1, 0xff620c90 },
    };

    // Index 12 gives 12 mod 7 = 5, the same pair as row 5. Every negative index, -7 and -8
    // included, gives the index 0 pair rather than a wrapped one.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        const auto [first, second] = cloudButtonGradient (row.index);
        EXPECT_EQ (first.getARGB(), row.first);
        EXPECT_EQ (second.getARGB(), row.second);
    }
}

} // namespace
} // namespace orlavo

#include "model/Palette.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (Palette, SectionTypesHaveTheirColoursAndOthersAreGrey)
{
    const struct { int type; juce::uint32 argb; } rows[] = {
        { 0, 0xff4e2bde }, { 1, 0xff1d9965 }, { 2, 0xffd66f24 }, { 3, 0xff119191 }, { 4, 0xffc644a3 }, { 5, 0xffb89a15 },
        { 6, 0xff808080 }, { -1, 0xff808080 }, { 1000, 0xff808080 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (sectionTypeColour (row.type).getARGB(), row.argb) << row.type;
}

TEST (Palette, ControlDarkIsControlDarkenedByHalf)
{
    EXPECT_EQ (controlDarkColour.getARGB(), 0xff191b2eu);
    EXPECT_EQ (controlDarkColour, controlColour.darker (0.5f));
    EXPECT_EQ (transparentBlackColour.getARGB(), 0u);
    EXPECT_EQ (accentColour.getARGB(), 0xff3339ecu);
}

} // namespace
} // namespace orlavo

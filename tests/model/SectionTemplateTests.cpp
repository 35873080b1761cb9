/*
 * Tests the table of six section templates: their names and loop and event ranges, and how
 * building them consumes random draws. It also covers exact name-to-index lookup, which falls back
 * to 0, and the out_of_range thrown for indices outside the table.
 */
#include "model/Random.h"
#include "model/SectionTemplate.h"
#include "support/ScriptedRand.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orlavo
{
namespace
{

TEST (SectionTemplates, HoldTheSixTypesWithTheirRanges)
{
    const struct
    {
        const char* name;
        int loopMin, loopMax, eventMin, eventMax;
    } rows[] = {
        { "Start", 3, 3, 1, 1 },
        { "Build Up", 5, 5, 2, 2 },
        { "Climax", 5, 8, 2, 2 },
        { "Build Down", 3, 3, 2, 2 },
        { "Sonic Logo", 0, 0, 2, 2 },
        { "Silence", 0, 0, 2, 2 },
    };

    ASSERT_EQ (sectionTemplates().size(), std::size (rows));

    // Six is safe here because the assertion above ties the table's size to the six rows.
    for (int i = 0; i < 6; ++i)
    {
        const auto& t = sectionTemplateAt (i);
        EXPECT_EQ (t.name, rows[i].name);
        EXPECT_EQ (sectionTypeName (i), rows[i].name);
        EXPECT_EQ (t.loopCountMin, rows[i].loopMin);
        EXPECT_EQ (t.loopCountMax, rows[i].loopMax);
        EXPECT_EQ (t.eventCountMin, rows[i].eventMin);
        EXPECT_EQ (t.eventCountMax, rows[i].eventMax);
        // Each template's chosen loop count lies inside its own range; fixed ranges allow only one
        // value.
        EXPECT_GE (t.loopCount, t.loopCountMin);
        EXPECT_LE (t.loopCount, t.loopCountMax);
    }
}

TEST (SectionTemplates, BuildingDropsOneDrawAndUsesTheNext)
{
    // The scripted source yields 99 and then 6. Building consumes both, throws away the first and
    // gives Climax 5 + 6 % 4 = 7, inside 5..8.
    test::ScriptedRand rand ({ 99, 6 });
    const auto built = makeSectionTemplates();

    EXPECT_EQ (rand.draws, 2);
    EXPECT_EQ (built[climaxType].loopCount, 5 + 6 % 4);
    EXPECT_EQ (built[startType].loopCount, 3);
    EXPECT_EQ (built[buildUpType].loopCount, 5);
    EXPECT_EQ (built[startType].eventCount, 1);
}

// Matching is exact: a change of case, a doubled or trailing space, an empty or unknown name all
// give 0, the same as Start.
TEST (SectionTemplates, NamesMapToIndicesExactly)
{
    const struct
    {
        const char* name;
        int index;
    } rows[] = {
        { "Start", 0 },
        { "Build Up", 1 },
        { "Climax", 2 },
        { "Build Down", 3 },
        { "Sonic Logo", 4 },
        { "Silence", 5 },
        { "climax", 0 },
        { "Build  Up", 0 },
        { "", 0 },
        { "Climax ", 0 },
        { "Nonsense", 0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (sectionTypeIndex (row.name), row.index) << '"' << row.name << '"';
}

TEST (SectionTemplates, IndicesOutsideTheTableFail)
{
    for (const auto index : { -1, 6, 1000 })
    {
        EXPECT_THROW (sectionTypeName (index), std::out_of_range);
        EXPECT_THROW (sectionTemplateAt (index), std::out_of_range);
    }
}

} // namespace
} // namespace orlavo

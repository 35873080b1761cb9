/*
 * Pins down isNewerVersion and versionPartValue through tables of inputs and expected results. The
 * rows show versions compared part by part between dots, with a missing part reading as 0. Each
 * part is read like a C integer that saturates at the int64_t limits instead of wrapping.
 */
#include "ui/pages/VersionCompare.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlavo
{
namespace
{

TEST (VersionCompare, OnlyANewerBuildThanTheApplicationsCounts)
{
    // The rows fit an application version that reads as 1.1.11: an equal version, one padded with
    // .0, or an older one all give false.
    const struct
    {
        const char* latest;
        bool newer;
    } rows[] = {
        { "1.1.11", false },
        { "1.1.10", false },
        { "1.1.11.0", false },
        { "", false },
        { "1.1.12", true },
        { "1.2", true },
        { "2", true },
        { "1.1.11.1", true },
        { " 1.2", true }, // leading blanks are skipped
        { "\t2", true },
        { "+2", true },
        { "1..2", false }, // the empty part reads as 0, below 1
        { "-1", false },
        { "1.1.11.", false },
        { ".", false },
        { "1.1.11a", false }, // a number ends at its first other character
        { "1.1.12-beta", true },
        { "build", false },
        { "0.9.99", false },
        { "1.0.200", false },
        { "1.1.9999999999999999999999999", true }, // a 25-digit part saturates
        { "9999999999999999999999999.0", true },
        { "-9999999999999999999999999", false },
        { "1.1.-9999999999999999999999999", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.latest);
        EXPECT_EQ (isNewerVersion (ORLAVO_VERSION_STRING, juce::String (row.latest)), row.newer);
    }
}

TEST (VersionCompare, ComparesTheCurrentVersionsExtraPartsToo)
{
    // A missing part in the latest version reads as 0, which is below 5 but above −1.
    EXPECT_FALSE (isNewerVersion ("1.1.11.5", "1.1.11"));
    EXPECT_TRUE (isNewerVersion ("1.1.11.-1", "1.1.11"));
    // An empty current version reads as all zeros, so only a latest build with a nonzero part is
    // newer.
    EXPECT_FALSE (isNewerVersion ("", ""));
    EXPECT_TRUE (isNewerVersion ("", "0.0.1"));
    EXPECT_FALSE (isNewerVersion ("", "0.0.0"));
}

TEST (VersionCompare, ReadsAPartAsTheCLibraryDoesButSaturates)
{
    // The table's limits are the int64_t bounds; a part one past either bound reads as that bound.
    constexpr auto highest = std::numeric_limits<int64_t>::max();
    constexpr auto lowest = std::numeric_limits<int64_t>::min();

    const struct
    {
        const char* text;
        int64_t value;
    } rows[] = {
        { "", 0 },
        { "11", 11 },
        { "  \n 42x", 42 },
        { "-7", -7 },
        { "+7", 7 },
        { "+-7", 0 },
        { "- 7", 0 },
        { "x1", 0 },
        { "007", 7 },
        { "9223372036854775807", highest },
        { "9223372036854775808", highest },
        { "-9223372036854775808", lowest },
        { "-9223372036854775809", lowest },
        { "1234567890123456789012345", highest },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (versionPartValue (row.text), row.value);
    }
}

} // namespace
} // namespace orlavo

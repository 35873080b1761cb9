#include "app/CommandLinePath.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
TEST (CommandLinePath, KeepsOnlyProjectPathsCleanedOfQuotesAndTrailingSeparators)
{
    struct Case
    {
        const char* commandLine;
        const char* path;
    };

    const Case cases[] = {
        { "/home/ann/spot.olvp", "/home/ann/spot.olvp" },
        { "  \"/home/ann/My Spot.OLVP\"  ", "/home/ann/My Spot.OLVP" },
        { "\"C:\\Clips\\spot.OlVp\"", "C:\\Clips\\spot.OlVp" },
        { "/home/ann/spot.olvp///", "/home/ann/spot.olvp" },
        { "C:\\Clips\\spot.olvp\\\\", "C:\\Clips\\spot.olvp" },
        { "/home/ann/old.olz", "/home/ann/old.olz" },
        { "/home/ann/old.OLZ/", "/home/ann/old.OLZ" },
        { "relative/spot.olvp", "relative/spot.olvp" },
        { "/home/ann/spot.mp4", "" },
        { "/home/ann/spot.olvp.bak", "" },
        { "/home/ann/olvp", "" },
        { "\"", "" },
        { "\"/home/ann/spot.olvp", "\"/home/ann/spot.olvp" }, // a quote without its pair stays
        { "/home/ann/\"spot\".olvp", "/home/ann/\"spot\".olvp" },
        { "", "" },
        { "   ", "" },
        { "-psn_0_12345", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.commandLine);
        EXPECT_EQ (projectPathFromCommandLine (c.commandLine), juce::String (c.path));
    }
}

TEST (CommandLinePath, ARelativePathIsTakenAgainstTheSendersWorkingFolder)
{
    const juce::File folder ("/home/ann/clips");

    EXPECT_EQ (projectFileFromCommandLine ("spot.olvp", folder).getFullPathName(), "/home/ann/clips/spot.olvp");
    EXPECT_EQ (projectFileFromCommandLine ("../spot.olvp", folder).getFullPathName(), "/home/ann/spot.olvp");
    EXPECT_EQ (projectFileFromCommandLine ("/srv/spot.olvp", folder).getFullPathName(), "/srv/spot.olvp");
    EXPECT_EQ (projectFileFromCommandLine ("spot.mp4", folder), juce::File());
}
} // namespace
} // namespace orlavo

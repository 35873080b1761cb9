/*
 * Checks two command-line helpers against tables of cases. projectPathFromArgument turns one
 * argument into a project path, or an empty string when it names no project.
 * projectFileFromArguments takes the first argument that names a project and resolves it against a
 * given folder. SCOPED_TRACE labels each case so a failure names its input.
 */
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
        const char* argument;
        const char* path;
    };

    // Only names ending in the two project extensions, in any letter case, give a path. One pair
    // of quotes at the very ends is dropped, and so are trailing slashes or backslashes. White
    // space is never trimmed, so 'name.olvp ' ends in a space and is rejected, while a leading tab
    // stays part of the name.
    const Case cases[] = {
        { "/home/ann/spot.olvp", "/home/ann/spot.olvp" },
        { "\"/home/ann/My Spot.OLVP\"", "/home/ann/My Spot.OLVP" },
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
        // An argument arrives as given: white space a file name begins or ends with is its own.
        { "\tname.olvp", "\tname.olvp" },
        { "\nname.olvp", "\nname.olvp" },
        { "  name.olvp", "  name.olvp" },
        { "\"\tname.olvp\"", "\tname.olvp" },
        { "name.olvp ", "" },
        { "  \"/home/ann/spot.olvp\"  ", "" }, // quotes count only at the argument's very ends
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.argument);
        EXPECT_EQ (projectPathFromArgument (c.argument), juce::String (c.path));
    }
}

TEST (CommandLinePath, TheFirstArgumentThatNamesAProjectIsTakenAgainstTheSendersWorkingFolder)
{
    const juce::File folder ("/home/ann/clips");

    struct Case
    {
        juce::StringArray arguments;
        juce::File file;
    };

    // Only the first project argument counts: '--verbose' is skipped and 'other.olvp' is ignored.
    // Relative names such as '../spot.olvp' resolve against the folder, and no project argument at
    // all gives a default juce::File.
    const Case cases[] = {
        { { "spot.olvp" }, juce::File ("/home/ann/clips/spot.olvp") },
        { { "../spot.olvp" }, juce::File ("/home/ann/spot.olvp") },
        { { "/srv/spot.olvp" }, juce::File ("/srv/spot.olvp") },
        { { "\tname.olvp" }, juce::File ("/home/ann/clips/\tname.olvp") },
        { { "\nname.olz/" }, juce::File ("/home/ann/clips/\nname.olz") },
        { { "--verbose", "spot.olvp", "other.olvp" }, juce::File ("/home/ann/clips/spot.olvp") },
        { { "spot.mp4" }, juce::File() },
        { {}, juce::File() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString ("|"));
        EXPECT_EQ (projectFileFromArguments (c.arguments, folder), c.file);
    }
}
} // namespace
} // namespace orlavo

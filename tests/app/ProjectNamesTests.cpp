/*
 * Checks the naming helpers against tables of inputs and expected outputs: the name Save As
 * proposes from a video's path, the extension added to a chosen save path, the title a recent
 * project's URL is listed under, and the text of the box shown when a project is too large to
 * save. Each test walks its table, tags any failure with the input through SCOPED_TRACE, and
 * compares with EXPECT_EQ, so one failing case does not hide the rest.
 */
#include "app/ProjectNames.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{
TEST (ProjectNames, SaveAsProposesTheVideosNameUpToItsLastFullStop)
{
    struct Case
    {
        const char* videoPath;
        const char* name;
    };

    // Only the last full stop is cut ("spot.final" keeps its first one). A name that is nothing
    // but an extension stays whole, and a trailing full stop is dropped. Non-ASCII letters pass
    // through, and a bare file name without a folder works the same.
    const Case cases[] = {
        { "/home/ann/Clips/spot.final.mp4", "spot.final.olvp" },
        { "/home/ann/Clips/.mp4", ".mp4.olvp" },
        { "/home/ann/Clips/spot", "spot.olvp" },
        { "/home/ann/clips.d/spot", "spot.olvp" }, // a full stop in a folder name is not the extension
        { "/home/ann/Clips/spot.", "spot.olvp" },
        { "/home/ann/Clips/ünïcode clip.avi", "ünïcode clip.olvp" },
        { "spot.mp4", "spot.olvp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.videoPath);
        // Both sides are built through CharPointer_UTF8, so the accented cases compare as UTF-8
        // decoded text.
        EXPECT_EQ (saveAsFileName (juce::CharPointer_UTF8 (c.videoPath)), juce::String (juce::CharPointer_UTF8 (c.name)));
    }
}

TEST (ProjectNames, SaveAsAddsTheProjectExtensionOnlyToANameWithoutOne)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };

    // Any extension already chosen stands, whatever its case or length, and so does a trailing
    // full stop. A leading full stop alone, as in ".holiday", does not count as an extension, so
    // .olvp is still added.
    const Case cases[] = {
        { "/home/ann/holiday", "/home/ann/holiday.olvp" },
        { "/home/ann/holiday.olvp", "/home/ann/holiday.olvp" },
        { "/home/ann/holiday.OLVP", "/home/ann/holiday.OLVP" },
        { "/home/ann/holiday.v2", "/home/ann/holiday.v2" }, // a name chosen with an extension stands
        { "/home/ann/holiday.", "/home/ann/holiday." },
        { "/home/ann/.holiday", "/home/ann/.holiday.olvp" },
        { "/home/ann/clips.d/holiday", "/home/ann/clips.d/holiday.olvp" },
        { "/home/ann/été", "/home/ann/été.olvp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        EXPECT_EQ (withProjectExtension (juce::File (juce::CharPointer_UTF8 (c.chosen))).getFullPathName(), juce::String (juce::CharPointer_UTF8 (c.written)));
    }
}

TEST (ProjectNames, RecentProjectsAreListedByTheirDecodedNameWithoutTheExtension)
{
    struct Case
    {
        const char* urlText;
        const char* title;
    };

    // Titles are URL-decoded, with "+" read as a space and %2B as a literal plus. Only a final
    // .olvp or .olz is dropped, in any case, while .mp4 stays. A plain name without a scheme works
    // too, and a folder URL gives an empty title.
    const Case cases[] = {
        { "file:///home/ann/My%20Spot.OLVP", "My Spot" },
        { "file:///home/ann/spot.olvp", "spot" },
        { "file:///home/ann/old.olz", "old" },
        { "file:///home/ann/old.Olz.olvp", "old.Olz" }, // only the last extension goes
        { "file:///home/ann/spot.mp4", "spot.mp4" },
        { "file:///home/ann/a+b%2Bc.olvp", "a b+c" },
        { "file:///home/ann/%C3%A9t%C3%A9.olvp", "été" },
        { "plain name.olvp", "plain name" },
        { "file:///home/ann/", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.urlText);
        EXPECT_EQ (recentProjectTitle (c.urlText), juce::String (juce::CharPointer_UTF8 (c.title)));
    }
}

// The box of a save that would not open again says which bound the project passes, rather than
// blaming its sections whatever the cause.
TEST (ProjectNames, TheTooLargeToSaveBoxNamesTheBoundPassed)
{
    // A target with a path is named in full. A default juce::File, with no path, falls back to
    // "The file". The reason always appears in parentheses.
    const struct
    {
        juce::File target;
        const char* reason;
        const char* message;
    } cases[] = {
        { juce::File ("/home/ann/spot.olvp"), "more sections than the editor makes",
          "The project holds more than a project file can carry and still open again (more sections than the editor makes), so it "
          "was not saved. /home/ann/spot.olvp was left as it was. Remove some sections and save again." },
        { juce::File ("/home/ann/spot.olvp"), "more parts than sections",
          "The project holds more than a project file can carry and still open again (more parts than sections), so it was not saved. "
          "/home/ann/spot.olvp was left as it was. Remove some sections and save again." },
        { juce::File(), "longer than any project within the limits",
          "The project holds more than a project file can carry and still open again (longer than any project within the limits), so "
          "it was not saved. The file was left as it was. Remove some sections and save again." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        EXPECT_EQ (tooLargeToSaveMessage (c.target, c.reason), juce::String (c.message));
    }
}
} // namespace
} // namespace orlavo

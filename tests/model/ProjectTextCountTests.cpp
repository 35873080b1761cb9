/*
 * Checks countProjectText, which measures a project's JSON text against the counts in
 * projectLimits and returns an error message that is empty when the text passes and otherwise
 * names the bound it broke. Texts are built from the crafted helpers: listOf writes n copies of an
 * item as an array or, with its last argument true, as an object, and project wraps a score and a
 * section list into a whole project text. The tests cover list lengths, refusal as soon as a bound
 * is passed, nesting depth and the stop flag, each comparing the returned message with the
 * expected refusal.
 */
#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"
#include "tools/common/CraftedProjectText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace orlavo
{
namespace
{

using crafted::event;
using crafted::listOf;
using crafted::Nesting;
using crafted::nestedText;
using crafted::partListing;
using crafted::section;

// The default section list is three sections written as an array; the per-section event limit is
// multiplied by this count, so 3 × 11 gives the 33 events that still pass.
std::string project (const std::string& score, const std::string& sections = listOf (3, section, false))
{
    return crafted::projectText (score, sections);
}

TEST (ProjectTextCount, ListsAreCountedAgainstTheLimitsWhetherWrittenAsArraysOrAsObjects)
{
    const auto limits = projectLimits();
    // These asserts pin the limits that the case numbers are built on, so a changed limit fails
    // here rather than as a puzzling refusal further down.
    ASSERT_EQ (limits.maxLoopsPerPart, 8u);
    ASSERT_EQ (limits.maxEventsPerPart, 2u);
    ASSERT_EQ (limits.maxEventsPerSection, 11u);

    const char* const fine = "";
    const char* const tooManySamples = "a part lists more samples than a section takes";
    const char* const tooManyEvents = "more events than its sections hold";

    // Cases worth noting: an event-id list past maxEventsPerPart gets the same refusal as too many
    // loops; the count follows a later duplicate "score" key, so 34 events in a replaced score
    // pass; a part list longer than the section list is refused; and lists under keys the reader
    // does not know are not counted, even at 1000 entries.
    const struct
    {
        const char* what;
        std::string text;
        const char* refusal; // "" when the text passes
    } cases[] = {
        { "the default project as written", toCompactText (Project().toJson()), fine },
        { "8 loops, as an array", project (R"({"parts":[)" + partListing (listOf (8, "1", false)) + "]}"), fine },
        { "9 loops, as an array", project (R"({"parts":[)" + partListing (listOf (9, "1", false)) + "]}"), tooManySamples },
        { "8 loops, as an object", project (R"({"parts":[)" + partListing (listOf (8, "1", true)) + "]}"), fine },
        { "9 loops, as an object", project (R"({"parts":[)" + partListing (listOf (9, "1", true)) + "]}"), tooManySamples },
        { "3 event ids, as an object", project (R"({"parts":[)" + partListing ("null", listOf (3, "3", true)) + "]}"), tooManySamples },
        { "a single loop id", project (R"({"parts":[)" + partListing ("1") + "]}"), fine },
        { "\"parts\" as an object holding 9 loops", project (R"({"parts":{"p":)" + partListing (listOf (9, "1", false)) + "}}"), tooManySamples },
        { "33 events over 3 sections, as an object", project (R"({"events":)" + listOf (33, event, true) + "}"), fine },
        { "34 events over 3 sections, as an object", project (R"({"events":)" + listOf (34, event, true) + "}"), tooManyEvents },
        { "34 events over 3 sections, as an array", project (R"({"events":)" + listOf (34, event, false) + "}"), tooManyEvents },
        { "34 events over 3 sections given as an object", project (R"({"events":)" + listOf (34, event, false) + "}", listOf (3, section, true)), tooManyEvents },
        { "34 events in a score that a later one replaces", project (R"({"events":)" + listOf (34, event, false) + R"(},"score":null)"), fine },
        { "3 parts over 3 sections", project (R"({"parts":)" + listOf (3, partListing ("null"), false) + "}"), fine },
        { "4 parts over 3 sections", project (R"({"parts":)" + listOf (4, partListing ("null"), true) + "}"), "more parts than sections" },
        { "as many sections as the editor makes, as an object", project ("null", listOf (limits.maxSections, "null", true)), fine },
        { "one more section, as an object", project ("null", listOf (limits.maxSections + 1, "null", true)), "more sections than the editor makes" },
        { "a long list under a key the reader does not know", project (R"({"extra":)" + listOf (1000, "1", true) + "}"), fine },
        { "not JSON", "{\"score\":", "not a JSON text" },
    };

    for (const auto& c : cases)
    {
        // Each case is labelled with its description so a failing expectation names the case.
        SCOPED_TRACE (c.what);
        const auto result = countProjectText (c.text, limits);
        // The message is converted to std::string so it is compared by content with the case's C
        // string.
        EXPECT_EQ (result.getErrorMessage().toStdString(), c.refusal);
    }
}

TEST (ProjectTextCount, ARefusalComesAsSoonAsAListPassesItsBoundWithoutReadingOn)
{
    // The text is cut off after the ninth loop: a pass that read on would find it is not JSON.
    const auto limits = projectLimits();
    // listOf (9, "1", true) is an object of nine loop ids; dropping its closing brace and
    // appending one more key with no value leaves the text unfinished right after the ninth entry,
    // so only a count that refuses at the ninth loop gives the samples message.
    const std::string cut = R"({"score":{"parts":[{"loopList":)" + listOf (9, "1", true).substr (0, listOf (9, "1", true).size() - 1) + ",\"k9\":";

    // The second text adds 1000 unclosed arrays after the cut; the expected message stays the
    // samples refusal, not the depth or JSON one, because nothing past the ninth loop is read.
    for (const auto& text : { cut, cut + std::string (1000, '[') })
        EXPECT_EQ (countProjectText (text, limits).getErrorMessage(), "a part lists more samples than a section takes");
}

TEST (ProjectTextCount, NestingPastWhatTheWriterWritesIsRefusedWhereItsFirstLevelPastOpens)
{
    const auto limits = projectLimits();
    const char* const fine = "";
    const char* const tooDeep = "nests deeper than the editor writes";
    // This is the depth the project writer reaches; the nestedText cases are built at this level
    // and at one past it.
    const auto levels = deepestProjectNesting;
    ASSERT_EQ (levels, 5u);

    // nestedText builds the given kind of nesting to a number of levels, closed when its last
    // argument is true and left open otherwise. A text at the bound but left open is refused only
    // as not JSON, while one past the bound is refused for depth even when open or a million
    // levels deep, so the depth refusal comes before the end of the text. Wrapping a mixed nesting
    // in one more object adds a level and takes it past the bound.
    const struct
    {
        const char* what;
        std::string text;
        const char* refusal; // "" when the text passes
    } cases[] = {
        { "a part's loop list, as the writer nests it deepest", project (R"({"parts":[)" + partListing ("[1,1]", "[3]") + "]}"), fine },
        { "a loop list written as an object", project (R"({"parts":[)" + partListing (listOf (2, "1", true)) + "]}"), fine },
        { "a loop list holding a list", project (R"({"parts":[)" + partListing ("[[1]]") + "]}"), tooDeep },
        { "an event list holding an object", project (R"({"parts":[)" + partListing ("null", "[{}]") + "]}"), tooDeep },
        { "an event holding an empty list", project (R"({"events":[{"audioFileId":3,"fadeOutTime":"","length":"1.0","start":"","x":[[]]}]})"), tooDeep },
        { "a section's marker holding a list", project ("null", R"([{"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false,"x":[]}}])"), fine },
        { "a section's marker holding a list of a list", project ("null", R"([{"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false,"x":[[]]}}])"), tooDeep },
        { "under keys the reader does not know, at the bound", project (R"({"extra":{"a":{"b":[]}}})"), fine },
        { "under keys the reader does not know, one past it", project (R"({"extra":{"a":{"b":[[]]}}})"), tooDeep },
        { "arrays at the bound", nestedText (Nesting::arrays, levels, true), fine },
        { "arrays one past it", nestedText (Nesting::arrays, levels + 1, true), tooDeep },
        { "objects at the bound", nestedText (Nesting::objects, levels, true), fine },
        { "objects one past it", nestedText (Nesting::objects, levels + 1, true), tooDeep },
        { "arrays and objects in turn at the bound", nestedText (Nesting::mixed, levels, true), fine },
        { "arrays and objects in turn one past it", nestedText (Nesting::mixed, levels + 1, true), tooDeep },
        { "objects in turn with arrays, starting with one, one past it", "{\"a\":" + nestedText (Nesting::mixed, levels, true) + "}", tooDeep },
        // Cut off right after the first level past the bound: a pass that read on would find it
        // is not JSON.
        { "arrays cut off one past the bound", nestedText (Nesting::arrays, levels + 1, false) + "not JSON", tooDeep },
        { "objects cut off one past the bound", nestedText (Nesting::objects, levels + 1, false) + "not JSON", tooDeep },
        { "arrays at the bound, cut off", nestedText (Nesting::arrays, levels, false), "not a JSON text" },
        { "a million arrays, cut off", nestedText (Nesting::arrays, 1000000, false), tooDeep },
        { "a million objects, closed", nestedText (Nesting::objects, 1000000, true), tooDeep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (countProjectText (c.text, limits).getErrorMessage().toStdString(), c.refusal);
    }
}

TEST (ProjectTextCount, AStopEndsTheCountWhereverItIs)
{
    const auto limits = projectLimits();

    // Long enough that the flag is looked at many times: a list of many entries, one long name,
    // and a text that only its end would refuse.
    const struct
    {
        const char* what;
        std::string text;
        const char* unstopped; // the count without a stop
    } cases[] = {
        { "a long list under a key the reader does not know", project (R"({"extra":)" + listOf (200000, "null", false) + "}"), "" },
        { "a part name of 4 MB", project (R"({"parts":[{"currentPartName":")" + std::string (4000000, 'x') + R"(","loopList":null}]})"), "" },
        { "a long list and then not JSON", project (R"({"extra":)" + listOf (200000, "null", false) + "}").substr (0, 1000000) + "!", "not a JSON text" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With the flag left false each count gives its usual result, showing that the text alone
        // would not produce "stopped".
        std::atomic<bool> stop { false };
        EXPECT_EQ (countProjectText (c.text, limits, &stop).getErrorMessage().toStdString(), c.unstopped);

        // Set before the call, the flag wins over every other outcome, including the "not a JSON
        // text" refusal of the last case.
        stop = true;
        EXPECT_EQ (countProjectText (c.text, limits, &stop).getErrorMessage().toStdString(), "stopped");
    }
}

} // namespace
} // namespace orlavo

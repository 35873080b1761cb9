#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"
#include "model/ProjectTextCount.h"
#include "tools/common/CraftedProjectText.h"

#include <gtest/gtest.h>

#include <string>

namespace orlavo
{
namespace
{

using crafted::event;
using crafted::listOf;
using crafted::partListing;
using crafted::section;

std::string project (const std::string& score, const std::string& sections = listOf (3, section, false))
{
    return crafted::projectText (score, sections);
}

TEST (ProjectTextCount, ListsAreCountedAgainstTheLimitsWhetherWrittenAsArraysOrAsObjects)
{
    const auto limits = projectLimits();
    ASSERT_EQ (limits.maxLoopsPerPart, 8u);
    ASSERT_EQ (limits.maxEventsPerPart, 2u);
    ASSERT_EQ (limits.maxEventsPerSection, 11u);

    const char* const fine = "";
    const char* const tooManySamples = "a part lists more samples than a section takes";
    const char* const tooManyEvents = "more events than its sections hold";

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
        SCOPED_TRACE (c.what);
        const auto result = countProjectText (c.text, limits);
        EXPECT_EQ (result.getErrorMessage().toStdString(), c.refusal);
    }
}

TEST (ProjectTextCount, ARefusalComesAsSoonAsAListPassesItsBoundWithoutReadingOn)
{
    // The text is cut off after the ninth loop: a pass that read on would find it is not JSON.
    const auto limits = projectLimits();
    const std::string cut = R"({"score":{"parts":[{"loopList":)" + listOf (9, "1", true).substr (0, listOf (9, "1", true).size() - 1) + ",\"k9\":";

    for (const auto& text : { cut, cut + std::string (1000, '[') })
        EXPECT_EQ (countProjectText (text, limits).getErrorMessage(), "a part lists more samples than a section takes");
}

} // namespace
} // namespace orlavo

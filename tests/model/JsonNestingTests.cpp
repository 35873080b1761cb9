/*
 * Tests nestsWithin (text, bound), which says whether the arrays and objects in a text nest no
 * deeper than bound. For valid JSON its answer must match the depth the parser finds, at every
 * bound from zero to one past that depth. Brackets inside strings must not count, even after
 * escaped quotes or backslashes. The second test covers texts that stop being JSON: huge crafted
 * nestings, unterminated strings, garbage and the empty text.
 */
#include "model/JsonNesting.h"
#include "tools/common/CraftedProjectText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace orlavo
{
namespace
{

// How deep the parsed value nests, the outermost array or object being level 1.
size_t parsedDepth (const nlohmann::json& value)
{
    // Scalars are depth 0 and each container adds one to its deepest element, so "[[],{}]" is 2.
    size_t deepest = 0;

    if (value.is_structured())
        for (const auto& element : value)
            deepest = std::max (deepest, parsedDepth (element));

    return value.is_structured() ? deepest + 1 : 0;
}

TEST (JsonNesting, TheDepthIsTheParsersWhateverTheStringsHold)
{
    const char* const texts[] = {
        "3",
        "\"[{\"",
        "[]",
        "{}",
        "[[],{}]",
        R"([1,[2,[3]],{"a":{"b":[]}}])",
        R"(["[[[[", "{{{{", "]]]]"])",
        R"({"[":{"{":"]"}})",
        R"(["a \" [[[ quoted", [1]])",
        R"(["a backslash \\", [[1]]])",
        R"(["\\\"[[", {"\\":[]}])",
        R"({"a":[{"b":[{"c":[{"d":null}]}]}]})",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto depth = parsedDepth (nlohmann::json::parse (text));

        // Running the bound to depth + 1 checks both sides: for depth 2, bounds 0 and 1 must
        // refuse and bounds 2 and 3 must accept.
        for (size_t bound = 0; bound <= depth + 1; ++bound)
            EXPECT_EQ (nestsWithin (text, bound), depth <= bound) << "bound " << bound;
    }
}

TEST (JsonNesting, ATextNestedPastTheBoundIsRefusedWhereverItStopsBeingJson)
{
    const struct
    {
        const char* what;
        std::string text;
        size_t bound;
        bool within;
    } cases[] = {
        { "a million arrays, cut off", crafted::nestedText (crafted::Nesting::arrays, 1000000, false), 3, false },
        { "a million objects, cut off", crafted::nestedText (crafted::Nesting::objects, 1000000, false), 3, false },
        { "deep after a string cut off", "[\"no end [[[[[[", 1, true },
        { "deep past the bound, then garbage", "[[[[!", 3, false },
        { "garbage, then within the bound", "!![[", 3, true },
        { "the empty text", "", 0, true },
    };

    // After an unterminated quote, the brackets are string text, so that case nests to 1. "!![["
    // is not JSON, yet its depth of 2 is still within 3. The empty text is within a bound of 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (nestsWithin (c.text, c.bound), c.within);
    }
}

} // namespace
} // namespace orlavo

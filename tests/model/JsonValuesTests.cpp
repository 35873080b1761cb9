/*
 * Tests toCompactText against nlohmann's dump with no indent, non-ASCII text left unescaped, and
 * invalid UTF-8 replaced rather than thrown. The expected dump lists object keys in the library's
 * sorted order, so "B" comes before "a", which comes before "z".
 */
#include "model/JsonValues.h"

#include <gtest/gtest.h>

#include <string>

namespace orlavo
{
namespace
{

TEST (CompactText, IsTheLibrarysCompactDumpWithKeysInByteOrder)
{
    const std::string invalidUtf8 = "bad \xff byte";
    nlohmann::json withInvalid = { { invalidUtf8, invalidUtf8 } };

    const nlohmann::json cases[] = {
        nullptr,
        true,
        -12,
        18446744073709551615u,
        0.1,
        -2.5e300,
        "text with \"quotes\", a \\ and a line\nfeed, \xc3\xa9 and \x01",
        nlohmann::json::array(),
        nlohmann::json::object(),
        nlohmann::json::parse (R"({"z":[1,[],{},[[null]]],"a":{"b":{"c":"d"},"":false},"B":"x","é":1.5})"),
        withInvalid,
    };

    for (const auto& value : cases)
    {
        // The trace escapes non-ASCII text so that the failure message stays readable.
        SCOPED_TRACE (value.dump (-1, ' ', true, nlohmann::json::error_handler_t::replace));
        EXPECT_EQ (toCompactText (value), value.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

TEST (CompactText, WritesMembersNestedFarDeeperThanTheCallStackAllows)
{
    // Read from text and freed without recursion by the library; written by us the same way.
    constexpr int depth = 200000;
    // The nesting alternates an object with key "a" and an array, 200000 levels deep, inside an
    // outer object with two keys.
    std::string text = R"({"extra":)";

    for (int i = 0; i < depth; ++i)
        text += i % 2 == 0 ? R"({"a":)" : "[";

    text += "1";

    // Closers run from depth - 1 down, so each one matches its opener. The input has no
    // whitespace, and "extra" already sorts before "videoUrl", so the output can equal the input
    // text.
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 == 0 ? "}" : "]";

    text += R"(,"videoUrl":"file:///clip.mp4"})";

    const auto document = nlohmann::json::parse (text);
    EXPECT_EQ (toCompactText (document), text);
}

} // namespace
} // namespace orlavo

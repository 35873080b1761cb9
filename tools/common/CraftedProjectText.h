#pragma once

#include <string>

namespace orlavo::crafted
{

// Texts of crafted project files, for the tests and the benchmark of project open: lists of any
// length written as arrays or as objects, where the writer only ever writes arrays, and nesting of
// any depth.

// That many copies of the entry, as an array, or as an object whose keys are k0, k1 and so on.
inline std::string listOf (size_t count, const std::string& entry, bool asObject)
{
    std::string text (1, asObject ? '{' : '[');

    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ',';

        if (asObject)
            text += "\"k" + std::to_string (i) + "\":";

        text += entry;
    }

    return text + (asObject ? '}' : ']');
}

// A section at position 0, and an event of sample 3 over one bar.
inline const std::string section = R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}})";
inline const std::string event = R"({"audioFileId":3,"fadeOutTime":"","length":"1.0","start":""})";

// A part with the loop list and the event list given as text.
inline std::string partListing (const std::string& loops, const std::string& events = "null")
{
    return R"({"currentPartName":"","eventCount":0,"eventList":)" + events + R"(,"loopCount":0,"loopList":)" + loops + R"(,"theme":-1})";
}

// A project of package 3 with the score and the sections given as text (three sections by
// default) over the video address, which is written as a JSON string as it stands.
inline std::string projectText (const std::string& score, const std::string& sections = listOf (3, section, false),
                                const std::string& videoUrl = "")
{
    return R"({"packageId":3,"score":)" + score + R"(,"sections":)" + sections + R"(,"videoUrl":")" + videoUrl + "\"}";
}

// Nesting alone, that many levels deep: arrays ([[[]]]), objects ({"a":{"a":{}}}) or the two
// in turn, starting with an array. Closed, it is a JSON text; open, it stops after the last
// level's opening, as a file cut off there.
enum class Nesting
{
    arrays,
    objects,
    mixed
};

inline std::string nestedText (Nesting shape, size_t levels, bool closed)
{
    const auto isArray = [shape] (size_t level)
    {
        return shape == Nesting::arrays || (shape == Nesting::mixed && level % 2 == 0);
    };

    std::string text;
    text.reserve (levels * 6);

    for (size_t level = 0; level < levels; ++level)
        text += isArray (level) ? "[" : (closed && level + 1 == levels ? "{" : "{\"a\":");

    if (closed)
        for (size_t level = levels; level-- > 0;)
            text += isArray (level) ? ']' : '}';

    return text;
}

} // namespace orlavo::crafted

#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace orlavo
{

// Value rules shared by the project file and the catalogue readers. Every refusal throws
// JsonReadError naming what was expected.

// A JSON integer (signed or unsigned), a floating-point number (truncated towards zero) or a
// boolean (0 or 1), as a 32-bit integer; values outside 32 bits give the nearest bound.
int32_t readInt32 (const nlohmann::json& value, const char* what);

// Only a JSON string is accepted.
std::string readString (const nlohmann::json& value, const char* what);

// Only a JSON boolean is accepted.
bool readBool (const nlohmann::json& value, const char* what);

// The member's value, or null when the value is not an object or has no such key.
const nlohmann::json& memberOrNull (const nlohmann::json& value, const char* key);

// True when the value is an object that has the key.
bool hasMember (const nlohmann::json& value, const char* key);

// An object stays itself and null counts as an empty object; any other type is refused.
const nlohmann::json& readObject (const nlohmann::json& value, const char* what);

// Walks a value as a list: null gives nothing, an array its elements in order, an object its
// member values in key order, and any other value is a one-element list.
template <typename Function>
void forEachElement (const nlohmann::json& value, Function&& function)
{
    if (value.is_null())
        return;

    if (value.is_array() || value.is_object())
    {
        for (const auto& element : value)
            function (element);

        return;
    }

    function (value);
}

// The compact text of a value: no blanks, keys in ascending byte order, UTF-8 left as it is.
// Invalid UTF-8 in a string is replaced rather than failing the whole write. Any depth of nesting
// is written: the walk keeps its own stack instead of recursing.
std::string toCompactText (const nlohmann::json& value);

} // namespace orlavo

#include "model/JsonValues.h"

#include "model/JsonReadError.h"
#include "model/ScoreTime.h"

#include <limits>
#include <vector>

namespace orlavo
{

int32_t readInt32 (const nlohmann::json& value, const char* what)
{
    if (value.is_number_unsigned())
    {
        const auto v = value.get<uint64_t>();
        return v > static_cast<uint64_t> (std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                               : static_cast<int32_t> (v);
    }

    if (value.is_number_integer())
    {
        const auto v = value.get<int64_t>();

        if (v > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();

        if (v < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();

        return static_cast<int32_t> (v);
    }

    if (value.is_number_float())
        return clampToInt32 (value.get<double>());

    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;

    throw JsonReadError (std::string (what) + " must be a number");
}

std::string readString (const nlohmann::json& value, const char* what)
{
    if (! value.is_string())
        throw JsonReadError (std::string (what) + " must be a string");

    return value.get<std::string>();
}

bool readBool (const nlohmann::json& value, const char* what)
{
    if (! value.is_boolean())
        throw JsonReadError (std::string (what) + " must be true or false");

    return value.get<bool>();
}

const nlohmann::json& memberOrNull (const nlohmann::json& value, const char* key)
{
    static const nlohmann::json null;

    if (! value.is_object())
        return null;

    const auto found = value.find (key);
    return found != value.end() ? *found : null;
}

bool hasMember (const nlohmann::json& value, const char* key)
{
    return value.is_object() && value.contains (key);
}

const nlohmann::json& readObject (const nlohmann::json& value, const char* what)
{
    static const nlohmann::json emptyObject = nlohmann::json::object();

    if (value.is_object())
        return value;

    if (value.is_null())
        return emptyObject;

    throw JsonReadError (std::string (what) + " must be an object");
}

std::string toCompactText (const nlohmann::json& value)
{
    // Written with a stack of its own rather than by recursion: a file may carry members nested
    // far deeper than the call stack allows (a project keeps members it does not know when the
    // video is retrieved), and the library's own dump recurses once per level. Scalars are
    // written by the library, so the text is exactly that of dump (-1).
    constexpr auto replace = nlohmann::json::error_handler_t::replace;

    struct Level
    {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
    };

    std::string text;
    std::vector<Level> levels;

    const auto begin = [&] (const nlohmann::json& element)
    {
        if (! element.is_object() && ! element.is_array())
        {
            text += element.dump (-1, ' ', false, replace);
            return;
        }

        text += element.is_object() ? '{' : '[';
        levels.push_back ({ &element, element.cbegin() });
    };

    begin (value);

    while (! levels.empty())
    {
        auto& level = levels.back();
        const bool isObject = level.container->is_object();

        if (level.next == level.container->cend())
        {
            text += isObject ? '}' : ']';
            levels.pop_back();
            continue;
        }

        if (level.next != level.container->cbegin())
            text += ',';

        const auto element = level.next++;

        if (isObject)
        {
            text += nlohmann::json (element.key()).dump (-1, ' ', false, replace);
            text += ':';
        }

        begin (*element); // may add a level, after which `level` is not to be used
    }

    return text;
}

} // namespace orlavo

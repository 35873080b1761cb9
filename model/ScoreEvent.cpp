/*
 * Converts a ScoreEvent to and from its JSON object. Each of its three positions uses a
 * PositionKeys entry that holds its text key, its fraction key and the wording of its errors.
 * writePosition and readPosition read those entries, so every position is handled the same way.
 */
#include "model/ScoreEvent.h"

#include "model/AssetLibrary.h"
#include "model/JsonReadError.h"
#include "model/JsonValues.h"
#include "model/ScorePart.h"

#include <cmath>

namespace orlavo
{

namespace
{
// The keys of an event's three positions: the "bar.beat" text, and beside it the fraction of a
// beat that the text leaves out.
struct PositionKeys
{
    const char* text;
    const char* fraction;
    const char* textWhat;
    const char* fractionWhat;
};

constexpr PositionKeys startKeys { "start", "startFraction", "an event's \"start\"", "an event's \"startFraction\"" };
constexpr PositionKeys lengthKeys { "length", "lengthFraction", "an event's \"length\"", "an event's \"lengthFraction\"" };
constexpr PositionKeys fadeKeys { "fadeOutTime", "fadeOutTimeFraction", "an event's \"fadeOutTime\"", "an event's \"fadeOutTimeFraction\"" };

void writePosition (nlohmann::json& object, const PositionKeys& keys, const ScoreTime& position)
{
    // formatScoreTime leaves out the fraction. For example, start 2.1 with fraction 0.25 writes
    // "start": "2.1" and "startFraction": 0.25, while fraction 0 writes no fraction key.
    object[keys.text] = formatScoreTime (position);

    if (position.fraction != 0.0)
        object[keys.fraction] = position.fraction;
}

ScoreTime readPosition (const nlohmann::json& object, const PositionKeys& keys)
{
    // parseScoreTime throws std::invalid_argument or std::out_of_range for a malformed text, and
    // that ends the event's read.
    auto position = parseScoreTime (readString (memberOrNull (object, keys.text), keys.textWhat));
    const auto& fraction = memberOrNull (object, keys.fraction);

    if (fraction.is_null())
        return position;

    if (! fraction.is_number())
        throw JsonReadError (std::string (keys.fractionWhat) + " must be a number");

    const auto value = fraction.get<double>();

    // The range is 0 up to but not including 1: for example, 0.999 is kept and 1.0 is refused.
    if (! (std::isfinite (value) && value >= 0.0 && value < 1.0))
        throw JsonReadError (std::string (keys.fractionWhat) + " must lie from 0 up to 1");

    position.fraction = value;
    return position;
}
} // namespace

nlohmann::json ScoreEvent::toJson() const
{
    auto object = nlohmann::json::object();
    object["audioFileId"] = sample != nullptr ? sample->id : -1;
    // nlohmann::json keeps object keys sorted by default, so the keys come out in alphabetical
    // order whatever the order of these calls.
    writePosition (object, fadeKeys, fadeOutTime);
    writePosition (object, lengthKeys, length);
    writePosition (object, startKeys, start);
    return object;
}

ScoreEvent ScoreEvent::fromJson (const nlohmann::json& object, const AssetLibrary& library)
{
    ScoreEvent event;
    event.start = readPosition (object, startKeys);
    event.length = readPosition (object, lengthKeys);
    event.fadeOutTime = readPosition (object, fadeKeys);
    // The positions are read first, so a bad position throws before any sample lookup. An id of −1
    // gives nullptr.
    event.sample = findWrittenSample (library, readInt32 (memberOrNull (object, "audioFileId"), "an event's \"audioFileId\""));
    return event;
}

} // namespace orlavo

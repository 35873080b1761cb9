/*
 * Writes and reads the score's two lists. toJson starts each list as a null json, which push_back
 * turns into an array, so an empty list is written as null. fromJson reads "events" and "parts"
 * with forEachElement, and pairs each part with the section marker at the same index.
 */
#include "model/Score.h"

#include "model/AssetLibrary.h"
#include "model/JsonReadError.h"
#include "model/JsonValues.h"

namespace orlavo
{

nlohmann::json Score::toJson() const
{
    nlohmann::json eventsJson = nullptr;
    nlohmann::json partsJson = nullptr;

    for (const auto& event : events)
        eventsJson.push_back (event.toJson());

    for (const auto& part : parts)
        partsJson.push_back (part.toJson());

    return nlohmann::json { { "events", eventsJson }, { "parts", partsJson } };
}

Score Score::fromJson (const nlohmann::json& object, const AssetLibrary& library, const std::vector<TimeMarker>& markers)
{
    Score score;

    forEachElement (memberOrNull (object, "events"), [&] (const nlohmann::json& element)
                    {
                        score.events.push_back (ScoreEvent::fromJson (readObject (element, "an event"), library));
                    });

    forEachElement (memberOrNull (object, "parts"), [&] (const nlohmann::json& element)
                    {
                        const auto index = score.parts.size();

                        // For example, with 3 markers the fourth part has index 3, which is not
                        // below 3, so the read throws before that part is read and parts never
                        // outnumber markers.
                        if (index >= markers.size())
                            throw JsonReadError ("more parts than sections");

                        score.parts.push_back (ScorePart::fromJson (readObject (element, "a part"), library, markers[index]));
                    });

    return score;
}

} // namespace orlavo

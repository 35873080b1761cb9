/*
 * Gives markers ids from one process-wide atomic counter, reads and writes the marker fields as
 * JSON, and orders marker lists by position.
 */
#include "model/TimeMarker.h"

#include "model/JsonReadError.h"
#include "model/JsonValues.h"

#include <algorithm>
#include <atomic>

namespace orlavo
{

namespace
{
std::atomic<int32_t> nextTimeMarkerId { 0 };
} // namespace

int32_t takeNextTimeMarkerId() noexcept
{
    // fetch_add returns the value before the increment, so the first id is 0, and calls on
    // different threads never get the same id.
    return nextTimeMarkerId.fetch_add (1);
}

nlohmann::json TimeMarker::toJson() const
{
    return nlohmann::json {
        { "scoreTime", formatScoreTime (scoreTime) },
        { "type", sectionTypeName (type) },
        { "usesTheme", usesTheme },
    };
}

TimeMarker TimeMarker::fromJson (const nlohmann::json& object)
{
    TimeMarker marker;
    // An unknown type name does not fail: sectionTypeIndex turns it into the Start type.
    marker.type = sectionTypeIndex (readString (memberOrNull (object, "type"), "a section's \"type\""));
    marker.scoreTime = parseScoreTime (readString (memberOrNull (object, "scoreTime"), "a section's \"scoreTime\""));

    // The editor places every section at or after the video's start; the timeline has no room
    // before it.
    if (totalBeats (marker.scoreTime) < 0.0)
        throw JsonReadError ("a section's \"scoreTime\" lies before the start");

    marker.usesTheme = readBool (memberOrNull (object, "usesTheme"), "a section's \"usesTheme\"");
    // The id is taken only after every check has passed, so a refused marker uses up no id.
    marker.id = takeNextTimeMarkerId();
    return marker;
}

std::unique_ptr<TimeMarker> makeTimeMarker (ScorePartType type, const std::string&)
{
    auto marker = std::make_unique<TimeMarker>();
    marker->type = type;
    marker->id = takeNextTimeMarkerId();
    return marker;
}

void sortTimeMarkers (TimeMarkerList& markers)
{
    // Because the sort is stable, markers at equal positions keep their relative list order.
    std::stable_sort (markers.begin(), markers.end(), [] (const auto& a, const auto& b)
                      {
                          return totalBeats (a->scoreTime) < totalBeats (b->scoreTime);
                      });
}

} // namespace orlavo

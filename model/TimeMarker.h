#pragma once

#include "model/ScoreTime.h"
#include "model/SectionTemplate.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlavo
{

// The start of one section. A section ends where the next one starts; the last one at the end
// of the video. Views and pop-ups hold plain pointers to the markers of the current project:
// a marker keeps its address until it is deleted.
struct TimeMarker
{
    ScorePartType type = startType;
    ScoreTime scoreTime; // fraction 0
    bool usesTheme = false; // the section's part uses the universe's brand melody
    int32_t id = -1; // new markers take takeNextTimeMarkerId(); a copy keeps the id
    std::vector<std::string> candidatePartNames; // filled by the arrangement

    // {"scoreTime", "type", "usesTheme"}; id and candidate part names are not written.
    // Throws std::out_of_range for a type outside the section table.
    nlohmann::json toJson() const;

    // Reads a marker object; the marker takes the next id. Throws JsonReadError, or the
    // conversion errors of parseScoreTime, for a value the project format refuses, and for a
    // start before position 0.
    static TimeMarker fromJson (const nlohmann::json& object);
};

// The section markers of a project, each owned on its own so that sorting, inserting and
// removing never move a marker object.
using TimeMarkerList = std::vector<std::unique_ptr<TimeMarker>>;

// The process-wide running marker number: returns the current value and increments it. Starts
// at 0 and is never reset.
int32_t takeNextTimeMarkerId() noexcept;

// A marker of the given type at position 0, without theme, with the next id. The name is not
// stored.
std::unique_ptr<TimeMarker> makeTimeMarker (ScorePartType type, const std::string& name);

// Stable sort, ascending by total beats: markers at equal positions keep their order.
void sortTimeMarkers (TimeMarkerList& markers);

} // namespace orlavo

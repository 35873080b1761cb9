#pragma once

#include "model/ScoreEvent.h"
#include "model/ScorePart.h"
#include "model/TimeMarker.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace orlavo
{

class AssetLibrary;

// The arrangement: the scheduled events and the content of every section.
struct Score
{
    std::vector<ScoreEvent> events; // in scheduling order
    std::vector<ScorePart> parts; // in section order

    // {"events", "parts"}, each null when empty.
    nlohmann::json toJson() const;

    // Reads a score object. Part i is paired with a copy of markers[i]; more parts than markers
    // is refused. Throws for a value the project format refuses.
    static Score fromJson (const nlohmann::json& object, const AssetLibrary& library, const std::vector<TimeMarker>& markers);
};

} // namespace orlavo

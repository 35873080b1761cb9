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

    // Nothing arranged: no events and no parts (a new project, a file without a score, or a score
    // cleared for a fresh arrangement). Parts without events are an arranged piece that happens
    // to be silent, and are kept as they are.
    bool isEmpty() const noexcept { return events.empty() && parts.empty(); }

    // Forgets the arrangement, so that the next piece made over this score is arranged afresh.
    void clear() noexcept
    {
        events.clear();
        parts.clear();
    }

    // {"events", "parts"}, each null when empty.
    nlohmann::json toJson() const;

    // Reads a score object. Part i is paired with a copy of markers[i]; more parts than markers
    // is refused. Throws for a value the project format refuses.
    static Score fromJson (const nlohmann::json& object, const AssetLibrary& library, const std::vector<TimeMarker>& markers);
};

} // namespace orlavo

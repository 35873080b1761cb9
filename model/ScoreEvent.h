#pragma once

#include "model/Sample.h"
#include "model/ScoreTime.h"

#include <nlohmann/json.hpp>

namespace orlavo
{

class AssetLibrary;

// One scheduled use of a sample.
struct ScoreEvent
{
    ScoreTime start;
    ScoreTime length; // may carry a fraction; the file keeps whole beats only
    Sample* sample = nullptr; // not owned; never nullptr in a stored score
    ScoreTime fadeOutTime;

    // {"audioFileId", "fadeOutTime", "length", "start"}; a missing sample is written as id −1.
    nlohmann::json toJson() const;

    // Reads an event object; the sample is the current package's sample with the id, or nullptr
    // when there is none (always for −1, see findWrittenSample). Throws for a value the project
    // format refuses.
    static ScoreEvent fromJson (const nlohmann::json& object, const AssetLibrary& library);
};

} // namespace orlavo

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
    ScoreTime length; // may carry a fraction
    Sample* sample = nullptr; // not owned; never nullptr in a stored score
    ScoreTime fadeOutTime;

    // {"audioFileId", "fadeOutTime", "length", "start"}, the positions as "bar.beat" texts that
    // leave out the fraction of a beat; a missing sample is written as id −1. A position whose
    // fraction is not 0 also writes it as a number under a key of its own ("startFraction",
    // "lengthFraction", "fadeOutTimeFraction"), so that the event reads back exactly as it was
    // scheduled: the number is written in the shortest form that reads back to the same double.
    // A reader that knows only the texts ignores those keys and gets whole beats.
    nlohmann::json toJson() const;

    // Reads an event object; the sample is the current package's sample with the id, or nullptr
    // when there is none (always for −1, see findWrittenSample). A fraction key that is absent or
    // null gives fraction 0 (a file without them reads as whole beats); one that is present must
    // be a number from 0 up to but not including 1. Throws for a value the project format
    // refuses.
    static ScoreEvent fromJson (const nlohmann::json& object, const AssetLibrary& library);
};

} // namespace orlavo

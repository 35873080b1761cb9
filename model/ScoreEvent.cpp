#include "model/ScoreEvent.h"

#include "model/AssetLibrary.h"
#include "model/JsonValues.h"
#include "model/ScorePart.h"

namespace orlavo
{

nlohmann::json ScoreEvent::toJson() const
{
    return nlohmann::json {
        { "audioFileId", sample != nullptr ? sample->id : -1 },
        { "fadeOutTime", formatScoreTime (fadeOutTime) },
        { "length", formatScoreTime (length) },
        { "start", formatScoreTime (start) },
    };
}

ScoreEvent ScoreEvent::fromJson (const nlohmann::json& object, const AssetLibrary& library)
{
    ScoreEvent event;
    event.start = parseScoreTime (readString (memberOrNull (object, "start"), "an event's \"start\""));
    event.length = parseScoreTime (readString (memberOrNull (object, "length"), "an event's \"length\""));
    event.fadeOutTime = parseScoreTime (readString (memberOrNull (object, "fadeOutTime"), "an event's \"fadeOutTime\""));
    event.sample = findWrittenSample (library, readInt32 (memberOrNull (object, "audioFileId"), "an event's \"audioFileId\""));
    return event;
}

} // namespace orlavo

/*
 * Writes and reads a ScorePart, and holds two helpers that ScoreEvent also uses. sampleIdList
 * turns a list of samples into ids, and findWrittenSample turns a written id back into the current
 * library's sample. fromJson pairs the part with the marker that Score::fromJson passes for its
 * index.
 */
#include "model/ScorePart.h"

#include "model/AssetLibrary.h"
#include "model/JsonValues.h"

namespace orlavo
{

nlohmann::json sampleIdList (const std::vector<Sample*>& samples)
{
    if (samples.empty())
        return nullptr;

    auto ids = nlohmann::json::array();

    // A nullptr entry is written as −1, which findWrittenSample reads back as nullptr, so
    // event-list gaps survive writing and reading.
    for (const auto* sample : samples)
        ids.push_back (sample != nullptr ? sample->id : -1);

    return ids;
}

Sample* findWrittenSample (const AssetLibrary& library, int32_t id)
{
    // An id of −1 never reaches findSampleById, so a catalogue sample that claims −1 cannot be
    // found through a written file.
    return id == -1 ? nullptr : library.findSampleById (id);
}

nlohmann::json ScorePart::toJson() const
{
    return nlohmann::json {
        { "currentPartName", currentPartName },
        { "eventCount", eventCount },
        { "eventList", sampleIdList (eventList) },
        { "loopCount", loopCount },
        { "loopList", sampleIdList (loopList) },
        { "theme", theme != nullptr ? theme->id : -1 },
    };
}

ScorePart ScorePart::fromJson (const nlohmann::json& object, const AssetLibrary& library, const TimeMarker& marker)
{
    ScorePart part;
    part.marker = marker;
    part.theme = findWrittenSample (library, readInt32 (memberOrNull (object, "theme"), "a part's \"theme\""));

    forEachElement (memberOrNull (object, "loopList"), [&] (const nlohmann::json& id)
                    {
                        // Unknown loop ids are skipped, so the list can come back shorter: for
                        // example, ids [3, 99] with 99 unknown give one loop.
                        if (auto* sample = findWrittenSample (library, readInt32 (id, "a part's loop id")))
                            part.loopList.push_back (sample);
                    });

    forEachElement (memberOrNull (object, "eventList"), [&] (const nlohmann::json& id)
                    {
                        // Event entries keep nullptr in place, so each keeps its written index.
                        part.eventList.push_back (findWrittenSample (library, readInt32 (id, "a part's event id")));
                    });

    part.currentPartName = readString (memberOrNull (object, "currentPartName"), "a part's \"currentPartName\"");
    part.loopCount = readInt32 (memberOrNull (object, "loopCount"), "a part's \"loopCount\"");
    part.eventCount = readInt32 (memberOrNull (object, "eventCount"), "a part's \"eventCount\"");
    // isLastPart is never written, so every read part starts with it false.
    part.isLastPart = false;
    return part;
}

} // namespace orlavo

#pragma once

#include "model/Sample.h"
#include "model/TimeMarker.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orlavo
{

class AssetLibrary;

// The arranged content of one section. The arrangement sets every field; the document only
// stores, copies, writes and reads them. The sample pointers never own.
struct ScorePart
{
    Sample* theme = nullptr; // the brand-melody sample, or none
    std::vector<Sample*> loopList;
    std::vector<Sample*> eventList;
    TimeMarker marker; // a copy of the section's marker, id included
    std::string currentPartName;
    bool isLastPart = false; // working state of the arrangement; not written
    int32_t loopCount = 0;
    int32_t eventCount = 0;

    // {"currentPartName", "eventCount", "eventList", "loopCount", "loopList", "theme"}; the
    // theme is −1 when there is none. The marker is not written.
    nlohmann::json toJson() const;

    // Reads a part object paired with a copy of its section's marker. Loop ids that the current
    // package does not know are dropped (every loop entry stays a sample); event-list entries
    // without a sample stay nullptr for the project reader to fill. Throws for a value the
    // project format refuses.
    static ScorePart fromJson (const nlohmann::json& object, const AssetLibrary& library, const TimeMarker& marker);
};

// The samples' ids in order, or null for an empty list.
nlohmann::json sampleIdList (const std::vector<Sample*>& samples);

// The current package's sample for an id read from a project file, or nullptr. The id −1 never
// names a catalogue sample: the file writes it for a part without a theme, and it is the id of
// every sonic logo, which the reader fills in itself. A catalogue sample that claims −1 must
// not take their place.
Sample* findWrittenSample (const AssetLibrary& library, int32_t id);

} // namespace orlavo

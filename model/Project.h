#pragma once

#include "model/Score.h"
#include "model/TimeMarker.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace orlavo
{

class AssetLibrary;
struct ProjectLimits;

// The document the user edits and saves: the section markers over the video, the arrangement,
// the video's address and the id of the audio universe it was made with. Samples are not owned:
// the score points into the asset library.
//
// sections is kept sorted (sortTimeMarkers) after every change. Views hold plain pointers to
// the markers; sorting and inserting move only the owning pointers, removing deletes just that
// marker, and copy assignment, loading and clearing replace every marker.
class Project final
{
public:
    // The default project: markers of the types Start, Build Up, Climax, Build Down and Sonic Logo,
    // all at position 0 in that order, an empty score, an empty URL and packageId −1, which names
    // no audio universe.
    Project();
    ~Project() = default;

    // Deep copies: the copy gets new marker objects with the same ids; samples are shared. The
    // new markers are made before the old ones are freed, so a pointer kept from before never
    // equals a marker of the copy.
    Project (const Project& other);
    Project& operator= (const Project& other);

    // Moves keep the marker objects (and so their addresses).
    Project (Project&& other) = default;
    Project& operator= (Project&& other) = default;

    TimeMarkerList sections;
    Score score;
    juce::URL videoUrl;
    int32_t packageId = -1;

    // The project file's JSON value; written as text with toCompactText. Throws
    // std::out_of_range only for a marker type outside the section table.
    nlohmann::json toJson() const;

    // Reads a project file's JSON value. The file's package becomes the library's current one
    // (when the library has it) and samples are found by id in the current package. The read
    // happens into a fresh project that replaces this one only when the whole read succeeded;
    // on failure this project and the library's current package are as they were, and the
    // result carries the reason. Fails when no audio universe is current, and, with limits, when
    // the project holds more than they allow (checkProjectLimits).
    juce::Result loadFromJson (const nlohmann::json& value, AssetLibrary& library, const ProjectLimits* limits = nullptr);

    // Copies of the markers in list order, ids and candidate part names included.
    std::vector<TimeMarker> getTimeMarkerValues() const;

    void clearSections();

    // Appends the marker and sorts the list.
    void addSection (std::unique_ptr<TimeMarker> marker);

    // Splits section index at its middle in whole beats (the first half takes the extra beat of
    // an odd length) with a new Build Up marker; nothing changes when the second half would be
    // shorter than 2 beats, when the project already holds the most sections the limits allow
    // (projectLimits), or when the index is outside the list. The last section ends at the end of
    // the video. Tempo in beats per minute, duration in seconds. True when a section was added.
    // Message thread.
    bool splitSection (int32_t index, double tempo, double duration);

    // Splits (at its middle) the last section that starts at or before the given time. True
    // when a section was added; false when the time lies before every section or that section
    // is too short to halve.
    bool addSectionAt (double seconds, double tempo, double duration);

    // Deletes the marker at that position when it is inside the list, then sorts.
    void removeSectionAt (int32_t position);

    int32_t sectionCount() const noexcept;

private:
    struct EmptyTag
    {
    };

    explicit Project (EmptyTag) {}

    JUCE_LEAK_DETECTOR (Project)
};

} // namespace orlavo

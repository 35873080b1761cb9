#include "model/ProjectLimits.h"

#include "model/JsonValues.h"
#include "model/NameTables.h"
#include "model/Project.h"
#include "model/SectionTemplate.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace orlavo
{

namespace
{
// Sections the default layout places over any video.
constexpr size_t defaultLayoutSections = 5;
// The shortest section the editor makes, in beats.
constexpr int64_t shortestSectionBeats = 2;

// Whether the event is a loop that plays for some time.
bool isSoundingLoop (const ScoreEvent& event) noexcept
{
    return event.sample != nullptr && event.sample->type == loopSample && totalBeats (event.length) > 0.0;
}

// The most loop events that sound at one moment: every loop is sorted by where it starts and
// ends, and the ends at a position are taken before the starts there (a loop ending where the
// next begins does not overlap it).
size_t mostLoopsAtOnce (const Project& project)
{
    std::vector<std::pair<double, int>> edges;

    for (const auto& event : project.score.events)
    {
        if (! isSoundingLoop (event))
            continue;

        const auto start = totalBeats (event.start);
        edges.emplace_back (start, 1);
        edges.emplace_back (start + totalBeats (event.length), -1);
    }

    std::sort (edges.begin(), edges.end());
    int64_t sounding = 0;
    int64_t most = 0;

    for (const auto& edge : edges)
    {
        sounding += edge.second;
        most = std::max (most, sounding);
    }

    return static_cast<size_t> (most);
}

// The beats of each section within the longest piece, longest first: from its start to the
// next section's start, the last one to the piece's end, every position taken between 0 and
// that end.
std::vector<double> sectionReaches (const Project& project, const ProjectLimits& limits)
{
    const auto end = static_cast<double> (limits.longestPieceBeats);
    std::vector<double> starts;
    starts.reserve (project.sections.size());

    for (const auto& marker : project.sections)
        starts.push_back (std::clamp (totalBeats (marker->scoreTime), 0.0, end));

    std::sort (starts.begin(), starts.end());
    std::vector<double> reaches;
    reaches.reserve (starts.size());

    for (size_t i = 0; i < starts.size(); ++i)
        reaches.push_back ((i + 1 < starts.size() ? starts[i + 1] : end) - starts[i]);

    std::sort (reaches.begin(), reaches.end(), std::greater<>());
    return reaches;
}

// Whether the loops can be shared out among the sections, at most maxLoopsPerSection to a
// section and none longer than twice its section. Handing the longest loops to the longest
// sections first finds such a share whenever there is one: a loop that does not fit the
// longest section left fits no other.
bool loopsFitTheirSections (const Project& project, const ProjectLimits& limits)
{
    std::vector<double> lengths;

    for (const auto& event : project.score.events)
        if (isSoundingLoop (event))
            lengths.push_back (totalBeats (event.length));

    if (lengths.empty())
        return true;

    if (limits.maxLoopsPerSection == 0)
        return false;

    std::sort (lengths.begin(), lengths.end(), std::greater<>());
    const auto reaches = sectionReaches (project, limits);

    for (size_t i = 0; i < lengths.size(); ++i)
    {
        const auto section = i / limits.maxLoopsPerSection;

        if (section >= reaches.size() || lengths[i] > 2.0 * reaches[section])
            return false;
    }

    return true;
}
} // namespace

ProjectLimits projectLimits()
{
    int32_t mostLoops = 0;
    int32_t mostEvents = 0;

    for (const auto& type : sectionTemplates())
    {
        mostLoops = std::max (mostLoops, type.loopCountMax);
        mostEvents = std::max (mostEvents, type.eventCountMax);
    }

    ProjectLimits limits;
    limits.longestPieceBeats = static_cast<int64_t> (totalBeats (scoreTimeFromSeconds (ProjectLimits::fastestTempo, ProjectLimits::longestVideoSeconds)));
    limits.maxSections = static_cast<size_t> (limits.longestPieceBeats / shortestSectionBeats) + defaultLayoutSections;
    limits.maxLoopsPerPart = static_cast<size_t> (std::max (mostLoops, 0));
    limits.maxEventsPerPart = static_cast<size_t> (std::max (mostEvents, 0));
    limits.maxEventsPerSection = limits.maxLoopsPerPart + limits.maxEventsPerPart + 1;
    limits.maxLoopsPerSection = limits.maxLoopsPerPart + 1;
    limits.maxSoundingLoops = 2 * limits.maxLoopsPerSection;
    return limits;
}

juce::Result checkProjectLimits (const Project& project, const ProjectLimits& limits)
{
    const auto sections = project.sections.size();

    if (sections > limits.maxSections)
        return juce::Result::fail ("more sections than the editor makes");

    if (project.score.events.size() > sections * limits.maxEventsPerSection)
        return juce::Result::fail ("more events than its sections hold");

    for (const auto& part : project.score.parts)
        if (part.loopList.size() > limits.maxLoopsPerPart || part.eventList.size() > limits.maxEventsPerPart)
            return juce::Result::fail ("a part lists more samples than a section takes");

    if (mostLoopsAtOnce (project) > limits.maxSoundingLoops && ! loopsFitTheirSections (project, limits))
        return juce::Result::fail ("more loops, or longer ones, than its sections schedule");

    return juce::Result::ok();
}

double longestScorableVideoSeconds (double deviceRate) noexcept
{
    const auto atThatRate = ProjectLimits::longestPieceSamples / deviceRate;

    if (! (deviceRate > 0.0) || ! (atThatRate < ProjectLimits::longestVideoSeconds))
        return ProjectLimits::longestVideoSeconds;

    return atThatRate;
}

bool isScorableVideoLength (double seconds, double deviceRate) noexcept
{
    return std::isfinite (seconds) && seconds <= longestScorableVideoSeconds (deviceRate);
}

int64_t longestWrittenPartName (const std::vector<std::string>& names)
{
    int64_t longest = 0;

    for (const auto& name : names)
        longest = std::max (longest, static_cast<int64_t> (toCompactText (nlohmann::json (name)).size()) - 2); // without its quotes

    return longest;
}

bool isTempoWithinLimits (int32_t beatsPerMinute) noexcept
{
    return static_cast<double> (beatsPerMinute) <= ProjectLimits::fastestTempo;
}

} // namespace orlavo

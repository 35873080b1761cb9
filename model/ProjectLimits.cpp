#include "model/ProjectLimits.h"

#include "model/NameTables.h"
#include "model/Project.h"
#include "model/SectionTemplate.h"

#include <algorithm>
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

// The most loop events that sound at one moment: every loop is sorted by where it starts and
// ends, and the ends at a position are taken before the starts there (a loop ending where the
// next begins does not overlap it).
size_t mostLoopsAtOnce (const Project& project)
{
    std::vector<std::pair<double, int>> edges;

    for (const auto& event : project.score.events)
    {
        if (event.sample == nullptr || event.sample->type != loopSample)
            continue;

        const auto start = totalBeats (event.start);
        const auto end = start + totalBeats (event.length);

        if (end > start)
        {
            edges.emplace_back (start, 1);
            edges.emplace_back (end, -1);
        }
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

    const auto longestSeconds = ProjectLimits::longestPieceSamples / ProjectLimits::slowestRenderRate;

    ProjectLimits limits;
    limits.longestPieceBeats = static_cast<int64_t> (totalBeats (scoreTimeFromSeconds (ProjectLimits::fastestTempo, longestSeconds)));
    limits.maxSections = static_cast<size_t> (limits.longestPieceBeats / shortestSectionBeats) + defaultLayoutSections;
    limits.maxLoopsPerPart = static_cast<size_t> (std::max (mostLoops, 0));
    limits.maxEventsPerPart = static_cast<size_t> (std::max (mostEvents, 0));
    limits.maxEventsPerSection = limits.maxLoopsPerPart + limits.maxEventsPerPart + 1;
    limits.maxSoundingLoops = 2 * (limits.maxLoopsPerPart + 1);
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

    if (mostLoopsAtOnce (project) > limits.maxSoundingLoops)
        return juce::Result::fail ("more loops at once than its sections hold");

    return juce::Result::ok();
}

} // namespace orlavo

#include "model/ProjectLimits.h"

#include "model/NameTables.h"
#include "model/Project.h"
#include "model/SectionTemplate.h"

#include <algorithm>

namespace orlavo
{

namespace
{
// Sections the default layout places over any video.
constexpr size_t defaultLayoutSections = 5;
// The shortest section the editor makes, in beats.
constexpr int64_t shortestSectionBeats = 2;
} // namespace

ProjectLimits projectLimitsFor (double videoSeconds, double fastestTempo)
{
    int32_t mostLoops = 0;
    int32_t mostEvents = 0;

    for (const auto& type : sectionTemplates())
    {
        mostLoops = std::max (mostLoops, type.loopCountMax);
        mostEvents = std::max (mostEvents, type.eventCountMax);
    }

    ProjectLimits limits;
    limits.pieceBeats = std::max<int64_t> (static_cast<int64_t> (totalBeats (scoreTimeFromSeconds (fastestTempo, videoSeconds))), 0);
    limits.maxSections = static_cast<size_t> (limits.pieceBeats / shortestSectionBeats) + defaultLayoutSections;
    limits.maxEventsPerSection = static_cast<size_t> (mostLoops + mostEvents + 1);
    limits.maxLoopBeats = static_cast<double> (mostLoops + 1) * static_cast<double> (limits.pieceBeats);
    return limits;
}

juce::Result checkProjectLimits (const Project& project, const ProjectLimits& limits)
{
    const auto sections = project.sections.size();

    if (sections > limits.maxSections)
        return juce::Result::fail ("more sections than the video holds");

    if (project.score.events.size() > sections * limits.maxEventsPerSection)
        return juce::Result::fail ("more events than its sections hold");

    const auto end = static_cast<double> (limits.pieceBeats);
    double loopBeats = 0.0;

    for (const auto& event : project.score.events)
    {
        if (event.sample == nullptr || event.sample->type != loopSample)
            continue;

        const auto start = totalBeats (event.start);
        const auto inside = std::min (start + totalBeats (event.length), end) - std::max (start, 0.0);

        if (inside > 0.0)
            loopBeats += inside;
    }

    if (loopBeats > limits.maxLoopBeats)
        return juce::Result::fail ("loops longer than the video holds");

    return juce::Result::ok();
}

} // namespace orlavo

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orlavo
{

class Project;

// How much a project may hold: what the editor itself can make over any video it takes, so that
// a project keeps opening whatever video it names later (a shorter cut, another clip) and
// whichever audio universes the catalogue offers then.
//
// Sections: the player takes a video only when its piece fits the engine's longest render,
// longestPieceSamples at the sample rate of the moment; the page plays at slowestRenderRate or
// faster. At fastestTempo that piece holds longestPieceBeats whole beats. Splits and edge drags
// keep every section at least 2 beats long and the default layout places five markers, so no
// project holds more than longestPieceBeats / 2 + 5 sections.
//
// Parts: the arrangement fills a part with at most the section types' largest loop count and
// largest event count; a section schedules those and its brand melody, 11 events at most.
//
// Loops: a section's loops (and a melody loop standing in for its theme) start at the section's
// start and end at its end, or a fraction of a beat after it where a cut's frames round up. So
// at no moment do more than two sections' worth of loops sound at once, whatever the markers and
// the video are now. A render therefore mixes at most that many loops over each moment of the
// piece, and a one-off event never longer than its sample.
struct ProjectLimits
{
    static constexpr double longestPieceSamples = 2147483647.0;
    static constexpr double slowestRenderRate = 44100.0;
    static constexpr double fastestTempo = 240.0; // beats per minute; no universe plays faster

    int64_t longestPieceBeats = 0;
    size_t maxSections = 0;
    size_t maxLoopsPerPart = 0;
    size_t maxEventsPerPart = 0;
    size_t maxEventsPerSection = 0;
    size_t maxSoundingLoops = 0; // loop events that overlap at any one moment
};

// The limits. Message thread (it reads the section-type table).
ProjectLimits projectLimits();

// Whether the project stays within the limits; the failure names the bound it passes. The
// project's events must have their samples (as a read project has). Takes time in proportion to
// n log n in its events.
juce::Result checkProjectLimits (const Project& project, const ProjectLimits& limits);

} // namespace orlavo

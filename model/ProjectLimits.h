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
// longestPieceSamples at the rate of the output device. The bounds take that rate to be
// slowestRenderRate or faster, as sound devices run in practice (44,100 or 48,000 Hz): the
// longest video is then 48,695 s. Nothing else keeps a video that short: a device that runs
// slower lets the player take a longer video, and a project over one of those may pass these
// bounds and be refused at open. At fastestTempo the longest piece holds longestPieceBeats whole
// beats. Splits and edge drags keep every section at least 2 beats long and the default layout
// places five markers, so no project holds more than longestPieceBeats / 2 + 5 sections.
//
// Parts: the arrangement fills a part with at most the section types' largest loop count and
// largest event count; a section schedules those and its brand melody, 11 events at most.
//
// Loops: a section schedules at most maxLoopsPerSection loops (its loops, and a melody loop
// standing in for its brand melody), each for the section's whole beats or less. The length is
// measured in frames of the loop's file and read back at whole frames per beat, so it may pass
// the section by a little: less than twice the section for any file (and by a fraction of a beat
// for the rates files have). Where a loop starts is the catalogue's: a loop with a riser point
// starts so that the point lands on the next section's start, which puts it before its section,
// inside it or after it, by as much as the catalogue says. So the loops of a project are within
// when they can be shared out among its sections, at most maxLoopsPerSection each and none
// longer than twice its section's part of the longest piece (the last section reaching to that
// piece's end). A render then mixes at most twice maxLoopsPerSection × longestPieceBeats beats of
// loops, whatever the markers, the risers and the video are. Loops that sound at most
// maxSoundingLoops at any one moment (two sections' worth) are within as well, as they always
// were: a render mixes no more than that many over each moment of the piece. One-off events are
// never longer than their samples.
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
    size_t maxLoopsPerSection = 0; // loop events one section schedules
    size_t maxSoundingLoops = 0; // loop events that overlap at any one moment
};

// The limits. Message thread (it reads the section-type table).
ProjectLimits projectLimits();

// Whether the project stays within the limits; the failure names the bound it passes. The
// project's events must have their samples (as a read project has). Takes time in proportion to
// n log n in its events and sections.
juce::Result checkProjectLimits (const Project& project, const ProjectLimits& limits);

} // namespace orlavo

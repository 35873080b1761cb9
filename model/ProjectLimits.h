#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orlavo
{

class Project;

// How much a project may hold over its video: what the editor itself can make there.
//
// Sections: splits and edge drags keep every section at least 2 beats long, and the default
// layout places five markers (which a video shorter than its nine beats stacks at the start), so
// a video of B whole beats holds at most B / 2 + 5 sections.
//
// Events: the arrangement gives a section at most the largest loop count of the section types
// (8, a Climax), the largest event count (2) and the brand melody: 11 events per section. Each
// loop and the melody last no longer than their section, so the loops together cover the piece at
// most 9 times over (each loop counted only where it lies inside the piece).
//
// Within these bounds a render stays within the engine's usual work: a loop is mixed only where it
// lies inside the piece, and a one-off event never longer than its sample.
struct ProjectLimits
{
    int64_t pieceBeats = 0; // the video's length in whole beats
    size_t maxSections = 0;
    size_t maxEventsPerSection = 0;
    double maxLoopBeats = 0.0; // the loop events' beats inside [0, pieceBeats), summed
};

// The limits over a video of that many seconds. The tempo is the fastest at which the project
// may have been edited (the fastest audio universe): sections made there are kept when the
// project changes to a slower one. Message thread (it reads the section-type table).
ProjectLimits projectLimitsFor (double videoSeconds, double fastestTempo);

// Whether the project stays within the limits; the failure names the bound it passes. The
// project's events must have their samples (as a read project has).
juce::Result checkProjectLimits (const Project& project, const ProjectLimits& limits);

} // namespace orlavo

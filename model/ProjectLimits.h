#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

class Project;

// How much a project may hold: what the editor itself can make over any video it takes, so that
// a project keeps opening whatever video it names later (a shorter cut, another clip) and
// whichever audio universes the catalogue offers then.
//
// Sections: the player takes a video only when its piece fits the engine's longest render,
// longestPieceSamples at the rate of the output device, and when it is no longer than that render
// at slowestRenderRate (longestVideoSeconds, 48,695 s), whatever rate the device runs at: so no
// video is longer than 48,695 s, on a slow device as on a fast one. The catalogue reader takes
// no audio universe faster than fastestTempo, so the longest piece holds longestPieceBeats whole
// beats. Splits and edge drags keep every section at least 2 beats long and the default layout
// places five markers; a split also never takes a project past maxSections (a layout over a
// shorter video can put starts a beat apart, which would otherwise leave room for more). So no
// project holds more than longestPieceBeats / 2 + 5 sections.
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
    static constexpr double fastestTempo = 240.0; // beats per minute; the reader takes no universe faster
    static constexpr double longestVideoSeconds = longestPieceSamples / slowestRenderRate;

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

// The longest video the player takes (seconds) with the output device at that rate (Hz): its
// piece fits longestPieceSamples at that rate, and it is never longer than longestVideoSeconds,
// however slow the device (a rate that is not a positive number counts as the slowest). Pure.
double longestScorableVideoSeconds (double deviceRate) noexcept;

// Whether a video of this length (seconds) can be scored at that device rate: a finite length of
// at most longestScorableVideoSeconds. A damaged header can claim a length of millions of hours,
// which the timeline and the engine must never be given. Pure.
bool isScorableVideoLength (double seconds, double deviceRate) noexcept;

// The longest of these part names as a project file writes it (escapes included), in bytes. A
// part name the catalogue gives becomes a part's name in the project; one of more than
// projectNameAllowance bytes would let the editor make a project longer than a file carries.
// Pure.
int64_t longestWrittenPartName (const std::vector<std::string>& names);

// Whether an audio universe of that tempo (beats per minute) stays within the limits: one no
// faster than fastestTempo. A tempo of 0 or below gives no usable timing and makes nothing. Pure.
bool isTempoWithinLimits (int32_t beatsPerMinute) noexcept;

} // namespace orlavo

#pragma once

#include "model/Sample.h"
#include "model/ScoreEvent.h"
#include "model/ScorePart.h"
#include "model/ScoreTime.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orlavo
{

// The arithmetic that turns filled parts into timed events. Pure functions of their arguments,
// except that a phrase's start takes a value from the rand sequence (message thread).

// A sample can be scheduled only when its file told its length and rate.
bool canSchedule (const Sample& sample) noexcept;

// The file's duration in whole beats, rounded halves away from zero. The sample must be
// schedulable and secondsPerBeat positive.
int32_t sampleLengthInBeats (const Sample& sample, double secondsPerBeat) noexcept;

// Where the sample starts in a section from partStart to next: a riser point lands on next; a
// riser or fill ends on next; a phrase starts at a random whole beat from which it still ends by
// next (drawing only when there is a choice); anything else starts with the section.
ScoreTime eventStart (const Sample& sample, const ScoreTime& partStart, const ScoreTime& next, int32_t sampleBeats);

// The span of spanBeats whole beats in frames of the sample's file: floor (fileRate × seconds),
// signed (a negative span gives a negative count).
int32_t spanInFrames (double fileRate, int64_t spanBeats, double secondsPerBeat) noexcept;

// Where a sample is cut near the end of its span when spanFrames is not a whole number of
// sample lengths. The points are every transient of every repetition up to the span's, then the
// end of the next repetition; walking the neighbouring points from the end, the first pair whose
// point at fraction f of its width lies within the span gives its later point, atTransient set.
// When no pair qualifies the cut stays at spanFrames. std::nullopt when there is nothing to cut:
// a span of 0 or less, a whole number of lengths, fewer than 2 transients. Transients below 0
// count as 0. No list of points is built: each class of neighbouring pairs is searched by
// bisection, so a long span over a short file costs a few steps per transient.
struct TransientCut
{
    uint64_t frames = 0;
    bool atTransient = false;
};

std::optional<TransientCut> transientCut (int64_t spanFrames, uint64_t sampleLength, const std::vector<int64_t>& transients, float f);

// A length of the given frames at framesPerBeat (at least 1): whole beats plus the remainder as
// the fraction.
ScoreTime lengthFromFrames (uint64_t frames, int64_t framesPerBeat) noexcept;

// The one event of a sample in a section from partStart to next, or std::nullopt when the
// sample cannot be scheduled or would start before position 0.
std::optional<ScoreEvent> scheduleSample (Sample& sample, const ScoreTime& partStart, const ScoreTime& next, double secondsPerBeat);

// Every event of the parts, in order: per part its loops, its events, then its theme when the
// section uses it. The last part ends at the piece's end (duration rounded to whole beats).
// A tempo of 0 or below, or not a number, gives no events.
std::vector<ScoreEvent> scheduleParts (const std::vector<ScorePart>& parts, double tempo, double duration);

} // namespace orlavo

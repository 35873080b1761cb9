#pragma once

#include "model/TimeMarker.h"

#include <cstdint>
#include <vector>

namespace orlavo
{

// What a section layout reads besides the markers.
struct SectionLayoutInput
{
    double duration = 0.0; // the video's length in seconds; 0 without a video
    double tempo = 0.0; // the current audio universe's tempo in beats per minute
    double previousTempo = 0.0; // the tempo the markers were laid out with (0 before the first layout)
    double previousDuration = 0.0; // the duration the markers were laid out for (0 before the first layout)
    bool freshLayout = false; // the project still waits for its default layout
    bool reset = false; // lay the sections out anew over the video
    bool rescale = false; // keep the sections' times in seconds at the new tempo (when not reset)
};

// What the caller stores after a layout.
struct SectionLayoutResult
{
    double tempo = 0.0;
    double duration = 0.0;
    bool freshLayout = false;
    bool removedFourthSection = false; // the marker at position 3 was deleted: views must be rebuilt
};

// Fits a project's section markers to a video and a tempo, changing them in place.
//
// Nothing changes (and the result carries the previous tempo, duration and flag) when there is
// no usable video or tempo: a duration or tempo that is 0, negative or not finite.
//
// Otherwise the stored tempo and duration become the new ones, and:
//   - reset with freshLayout: the default layout. Over more than 20 seconds five sections start
//     at 0, 0.2, 0.48, 0.84 and 1 times the share of the video that ends nine beats before its
//     end; over 20 seconds or less the marker at position 3 is deleted first and the shares are
//     0, 0.2, 0.58 and 1 of it. The marker at position 2 takes the brand melody;
//   - reset without freshLayout: every marker keeps its share of the video (its time at the
//     previous tempo over the previous duration);
//   - in both cases each marker is placed on the whole bar nearest to its share, or on the last
//     whole bar that starts before the video's end when the nearest one does not; markers beyond
//     the list of shares keep their positions;
//   - rescale (without reset): every marker keeps its time in seconds at the new tempo, on the
//     nearest even beat, or on the last even beat before the video's end when the nearest one
//     does not start before it;
//   - neither: the markers keep their positions.
// A previous tempo or duration that is not positive counts as the new one. No position falls
// below 0 (a video shorter than nine beats puts the later default markers at 0), and the list is
// sorted afterwards. After a reset or a rescale the starts are then kept apart and inside the
// video (keepSectionStartsApart, up to lastBeatBeforeEnd), so that every section keeps a place on
// the timeline. freshLayout clears.
//
// Message thread (it edits the current project's markers).
SectionLayoutResult layoutSectionMarkers (TimeMarkerList& markers, const SectionLayoutInput& input);

// The last whole beat that starts before the end of a video (beat 19 of a 20-beat video, beat 20
// of a 20.5-beat one); 0 without a usable duration or tempo.
int64_t lastBeatBeforeEnd (double duration, double tempo) noexcept;

// Section starts in whole beats, in list order, moved just far enough that each section can be
// seen and reached:
//   - every start is clamped to 0 to lastBeat;
//   - when the video holds a beat for each section (at most lastBeat + 1 starts), starts that
//     collide are moved apart: going forward, each start becomes at least one beat after the one
//     before it; then going backward, each becomes at least one beat before the one after it, the
//     last no later than lastBeat. The result is strictly ascending;
//   - otherwise the starts keep their (clamped) values, and the timeline gives each section a
//     place of its own instead.
// A start that lies inside the video and collides with nothing, directly or through a chain of
// moved neighbours, keeps its value. The order of the list is never changed.
void keepSectionStartsApart (std::vector<int64_t>& beats, int64_t lastBeat) noexcept;

} // namespace orlavo

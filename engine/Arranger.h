#pragma once

#include "engine/PartContent.h"
#include "engine/SamplePool.h"
#include "model/Score.h"
#include "model/ScoreEvent.h"
#include "model/ScorePart.h"
#include "model/TimeMarker.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orlavo
{

// Arranges one song: fills the parts of a score from an audio universe's samples, section by
// section, and turns the parts into the score's timed events, which the render then reads back
// through a cursor.
//
// Thread contract: message thread only, like everything that arranges, schedules or renders.
// The rand sequence it draws from is the message thread's; the audio thread never reads the
// score. The score is not owned and must outlive the arranger (the project's score for the main
// song, the player page's preview score for a preview song).
class Arranger final
{
public:
    // tempo in beats per minute, duration of the piece in seconds; the cursor starts at 0.
    Arranger (double tempo, double duration, Score* score) noexcept;

    double getTempo() const noexcept
    {
        return tempo;
    }
    double getDuration() const noexcept
    {
        return duration;
    }
    Score* getScore() const noexcept
    {
        return score;
    }
    int32_t getCursor() const noexcept
    {
        return cursor;
    }

    // Rebuilds the score's events from its parts (part by part: loops, events, then the theme
    // when the section uses it) and sets the cursor to 0. A tempo of 0 or below schedules
    // nothing. Phrase positions take values from the rand sequence.
    void scheduleEvents();

    // The event at the cursor, advancing it; nullptr once the cursor has reached the end.
    ScoreEvent* nextEvent() noexcept;

    // The part at that index of the score's parts; nullptr for any index outside the list.
    ScorePart* partAt (int32_t index) const noexcept;

    // Refills the part at that index (fillScorePart); false, changing nothing, for an index
    // outside the list.
    bool fillPartAt (int32_t index, const SamplePool& pool);

private:
    double tempo = 0.0;
    double duration = 0.0;
    Score* score = nullptr;
    int32_t cursor = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arranger)
};

// The arranger's section operations. Message thread only.

// Refills one part from the pool: up to 10 attempts, each on a freshly shuffled copy of the
// pool with newly drawn counts, a part name that differs from the neighbours' where it can,
// a theme (not for "Sonic Logo"), then loops and events that pass the fit test. Another attempt
// follows only while the refill keeps the same number of loops and starts with one of the loops
// the part held before. The part may be one of the score's parts (its neighbours are then its
// real neighbours and it is marked last when it is last) or a new part not yet in the score
// (its previous part is then the score's last part).
void fillScorePart (Arranger& arranger, ScorePart& part, const SamplePool& pool);

// Brings the score's parts in line with the markers: a part whose marker id is among them takes
// the marker's values and keeps its samples; a marker without a part gets a new, filled part;
// parts of markers that are gone are removed. The parts are then sorted by position, stably
// (parts at the same position keep the order of their markers), and only the last is marked
// last.
void buildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers);

// When generate is true, replaces every part by a new one per marker, fills each in order and
// schedules the events; when false, does nothing.
void rebuildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers, bool generate);

} // namespace orlavo

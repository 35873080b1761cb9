#pragma once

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

} // namespace orlavo

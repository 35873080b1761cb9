/*
 * Keeps a tempo, a duration and a score it does not own. It rebuilds the score's events through
 * scheduleParts and hands them out one at a time through a cursor.
 */
#include "engine/Arranger.h"

#include "engine/EventScheduling.h"
#include "engine/SectionArrangement.h"

#include <juce_events/juce_events.h>

namespace orlavo
{

Arranger::Arranger (double tempoToUse, double durationToUse, Score* scoreToArrange) noexcept
    : tempo (tempoToUse),
      duration (durationToUse),
      score (scoreToArrange)
{
}

void Arranger::scheduleEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (score != nullptr)
        score->events = scheduleParts (score->parts, tempo, duration);

    // Reset even without a score, so nextEvent then returns nullptr at once.
    cursor = 0;
}

ScoreEvent* Arranger::nextEvent() noexcept
{
    if (score == nullptr || cursor < 0 || static_cast<size_t> (cursor) >= score->events.size())
        return nullptr;

    // Post-increment: the first call returns events[0] and leaves the cursor at 1. The pointer
    // refers into the events vector and no longer holds once scheduleEvents replaces that vector.
    return &score->events[static_cast<size_t> (cursor++)];
}

ScorePart* Arranger::partAt (int32_t index) const noexcept
{
    if (score == nullptr || index < 0 || static_cast<size_t> (index) >= score->parts.size())
        return nullptr;

    return &score->parts[static_cast<size_t> (index)];
}

bool Arranger::fillPartAt (int32_t index, const SamplePool& pool)
{
    auto* part = partAt (index);

    if (part == nullptr)
        return false;

    fillScorePart (*this, *part, pool);
    return true;
}

} // namespace orlavo

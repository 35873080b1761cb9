#pragma once

#include "engine/Arranger.h"
#include "engine/PartContent.h"
#include "engine/SamplePool.h"
#include "model/ScorePart.h"
#include "model/TimeMarker.h"

#include <vector>

namespace orlavo
{

// The arranger's section operations: filling one section from a pool of samples, and keeping
// the score's parts in line with the section markers. Message thread only (they draw from the
// message thread's rand sequence and shuffle with a fresh random source).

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
// last. True when the parts changed (a part added or removed, a marker's values taken, or the
// order changed); false when they were in line with the markers already.
bool buildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers);

// When generate is true, replaces every part by a new one per marker, fills each in order and
// schedules the events; when false, does nothing.
void rebuildScoreParts (Arranger& arranger, const SamplePool& pool, const std::vector<TimeMarker>& markers, bool generate);

} // namespace orlavo

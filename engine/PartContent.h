#pragma once

#include "model/Sample.h"
#include "model/ScorePart.h"
#include "model/TimeMarker.h"

#include <vector>

namespace orlavo
{

// What one section's part may hold, and the counts it is filled up to. The arrangement calls
// these on the message thread; the count draws take values from the rand sequence.

// A part for a marker: a copy of the marker, empty lists, no theme, no name, not last; then the
// counts are drawn. Throws std::out_of_range for a section type outside 0 to 5.
ScorePart makeScorePart (const TimeMarker& marker);

// Draws the part's loop and event counts from the range of its section type (only a Climax
// part takes a value from the rand sequence), stores them in the section-type table and copies
// them into the part. Throws std::out_of_range for a section type outside 0 to 5.
void drawCounts (ScorePart& part);

// Empties the loops and events, clears the theme and the name, then draws the counts again.
void resetPart (ScorePart& part);

// The part holds at least as many loops and events as it counts.
bool isFull (const ScorePart& part) noexcept;

// The same theme, loops, events, name and counts: all that a refill sets. The marker and the
// last-part flag are not compared.
bool sameContent (const ScorePart& a, const ScorePart& b);

// The loops followed by the theme, when there is one.
std::vector<Sample*> loopsWithTheme (const ScorePart& part);

// The fit test: may the sample join the part as it stands? A loop must not double a bassLine
// or melody (the theme included), must keep to the part's name, the drums limit (half the loop
// count), distinct instruments and no drums or bassLine in "Build Down". An event must keep to
// its section: sonicSignature only in "Sonic Logo" (which takes crash and sonicSignature only),
// riser or fill in a section at position 0, crash in the last section; and no two events of one
// sub-kind.
bool sampleFitsPart (const ScorePart& part, const Sample& sample);

// Appends a fitting sample to its list when that list has room; false otherwise.
bool tryAdd (ScorePart& part, Sample* sample);

// Makes a fitting sample the theme when the part has none yet; false otherwise.
bool trySetTheme (ScorePart& part, Sample* sample);

} // namespace orlavo

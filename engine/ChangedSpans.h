#pragma once

#include "engine/DecodedSampleCache.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orlavo
{

// Everything that decides what one event adds to a track: its sample's file (as it was on disk)
// and gain, and the event's sample positions. Two events with equal footprints add the same
// samples at the same places.
struct EventFootprint
{
    DecodedSampleCache::Key sample;
    bool isLoop = false;
    int64_t startPos = 0;
    int64_t lengthPos = 0;
    int64_t loopInPos = 0;
    int64_t loopOutPos = 0;
    int64_t fadePos = 0;
    int64_t count = 0; // samples that reach the track, from startPos on

    bool operator== (const EventFootprint& other) const noexcept;
    bool operator!= (const EventFootprint& other) const noexcept { return ! (*this == other); }
};

// A range [first, second) of track positions.
using TrackSpan = std::pair<int64_t, int64_t>;

// Where a track rendered from the events `before` differs from one rendered from `after`, both
// mixed in list order onto silence. The events that both lists keep, in the same order (the
// longest such common sequence), add the same samples in the same order wherever no other event
// sounds; so only the spans of the others, the old ones' and the new ones', can differ. The
// spans come back sorted and merged. Lists so long that comparing them would cost more than a
// render (more than 2048 events in the middle part that differs) give the whole track.
std::vector<TrackSpan> changedSpans (const std::vector<EventFootprint>& before, const std::vector<EventFootprint>& after,
                                     int64_t trackLength);

} // namespace orlavo

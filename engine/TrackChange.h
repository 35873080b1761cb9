#pragma once

#include "engine/ChangedSpans.h"

#include <cstdint>
#include <vector>

namespace orlavo
{

// What one render did to a song's track: the samples it held, numbered `before`, became the
// samples numbered `after`, changed only inside `spans` (sorted, disjoint, within the track).
// Every render gives its result a number of its own, unique in the process, and the number
// travels with the samples when a new song takes the track over. `before` is 0 when the render
// did not start from samples it knew (a new, resized or cleared track, or a render that could
// not complete): the spans then cover the whole track. A reader that showed the samples numbered
// `before` needs to read only the spans again; any other reader must read the whole track.
struct TrackChange
{
    uint64_t before = 0;
    uint64_t after = 0;
    std::vector<TrackSpan> spans;
};

} // namespace orlavo

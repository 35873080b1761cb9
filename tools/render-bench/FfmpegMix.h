#pragma once

#include "model/ScoreEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlavo
{

// The command line of one ffmpeg filter graph that mixes the events as the engine renders them:
// each file (resampled to the rate when its own differs) looped from its loop start to its
// loop end (the end of the file when it has none), cut to the event's length, scaled by the
// sample's gain, faded out with the same squared ramp, delayed to its start and mixed, then the
// last two beats of the piece of `length` frames faded out; written as 32-bit float stereo
// raw samples into output. Used by the benchmarks that compare our render with ffmpeg's.
std::vector<std::string> ffmpegMixCommand (const std::vector<ScoreEvent>& events, double tempo, double rate,
                                           int64_t length, const std::string& output);

} // namespace orlavo

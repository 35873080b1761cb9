#pragma once

#include <vector>

namespace orlavo
{

// A made-up mono piece for pictures and benchmarks of the waveform: a beat of decaying pulses
// over a bed of noise whose loudness follows a quiet start, a build-up, a loud climax, a
// build-down and a short final flourish. The same arguments always give the same samples.
std::vector<float> makeDemoPiece (double seconds, double sampleRate, double tempo);

} // namespace orlavo

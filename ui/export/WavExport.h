#pragma once

#include "engine/AudioKernel.h"

#include <juce_core/juce_core.h>

namespace orlavo
{

// Renders the kernel's whole main piece offline, in blocks of the kernel's longest block, into a
// 24-bit WAV file at the rate the piece was rendered at, with the kernel's channel count. The
// file must not exist yet (the stream would append to it).
//
// False when there is no piece (or it is empty or longer than 2^31 − 1 samples), when its
// memory cannot be had, or when any write, the final flush or the header fails; the caller
// then deletes what was written. Message thread (the render waits for the piece there).
bool renderMainSongToWav (AudioKernel& kernel, const juce::File& file);

} // namespace orlavo

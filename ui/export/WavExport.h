#pragma once

#include "engine/AudioKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>

namespace orlavo
{

// The kernel's whole main piece, copied out of its rendered track, at the rate it was rendered at.
struct RenderedPiece
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
};

// Copies the whole main piece offline, in blocks of the kernel's longest block, with the kernel's
// channel count. False when there is no piece (or it is empty or longer than 2^31 − 1 samples) or
// its memory cannot be had. Message thread (the copy waits for the piece there).
bool renderMainSong (AudioKernel& kernel, RenderedPiece& piece);

// Writes the piece as a 24-bit WAV file. The file must be empty or not exist yet (the stream
// would append to it). keepGoing, when set, is told the share written so far (0 to 1) after every
// block; false from it stops the writing.
//
// False when the piece is empty, when stopped, or when any write, the final flush or the header
// fails; the caller then deletes what was written. Any thread.
bool writeWav (const RenderedPiece& piece, const juce::File& file, const std::function<bool (double)>& keepGoing = {});

// Both in one: the main piece into a WAV file. Message thread.
bool renderMainSongToWav (AudioKernel& kernel, const juce::File& file);

} // namespace orlavo

#pragma once

#include "engine/ChannelBuffer.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orlavo
{

// The most channels a song renders and plays; the renderer keeps working buffers for this many.
constexpr int64_t maxSongChannels = 2;

// A multi-channel float buffer holding a song's rendered samples.
//
// Thread contract: init, setSize, clear and takeOver run on the message thread. The audio thread
// reads the buffers and the length only through its Song, while the AudioKernel keeps the
// message thread from changing them (see AudioKernel).
class Track
{
public:
    // 2 channels at 44100 Hz, no buffers yet.
    Track();
    virtual ~Track();

    // Sets the channel count (kept within 1 to maxSongChannels) and the rate (a rate that is not
    // positive and finite is ignored). The track then holds no samples (length 0): setSize must
    // follow; the memory it held is kept for that.
    void init (int64_t numChannelsToUse, double rateToUse);

    // One zeroed buffer of the given length per channel, in the memory the track already holds
    // when it is enough. Returns false, leaving the track empty (length 0), when that much
    // memory cannot be had.
    bool setSize (uint64_t newLength);

    // Takes the other track's memory, leaving it empty. When both have the same channel count
    // and rate, this track then holds the other's samples and length; otherwise it holds no
    // samples, and its next setSize reuses the memory.
    void takeOver (Track& other);

    // Every channel set to zero.
    void clear() noexcept;

    uint64_t getLength() const noexcept { return length; }
    int64_t getNumChannels() const noexcept { return numChannels; }
    double getRate() const noexcept { return rate; }

    // The channel's samples, or nullptr for a channel the track does not have or before setSize.
    float* getChannel (int64_t channel) noexcept;
    const float* getChannel (int64_t channel) const noexcept;

private:
    std::vector<ChannelBuffer> channels;
    uint64_t length = 0;
    int64_t numChannels = 2;
    double rate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};

} // namespace orlavo

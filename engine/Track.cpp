/*
 * Owns one sample buffer per channel and the length they share. init sets the format and drops the
 * length. setSize then gives each channel zeroed memory, and takeOver moves another track's
 * buffers in. getChannel hands out data only while the length is nonzero.
 */
#include "engine/Track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orlavo
{

Track::Track() = default;
Track::~Track() = default;

void Track::init (int64_t numChannelsToUse, double rateToUse)
{
    numChannels = std::clamp<int64_t> (numChannelsToUse, 1, maxSongChannels);

    if (rateToUse > 0.0 && std::isfinite (rateToUse))
        rate = rateToUse;

    length = 0;
}

bool Track::setSize (uint64_t newLength)
{
    // The length is zeroed first, so a failing resize leaves the track empty rather than half
    // sized.
    length = 0;
    // Resizing keeps the existing buffers for reuse and drops any beyond the channel count.
    channels.resize ((size_t) numChannels);

    for (auto& channel : channels)
    {
        if (! channel.resizeZeroed (newLength))
        {
            // Every buffer is released, so no channel keeps memory of a size other than the rest.
            for (auto& buffer : channels)
                buffer.release();

            return false;
        }
    }

    length = newLength;
    return true;
}

void Track::takeOver (Track& other)
{
    // Computed before the move, because it compares the other track's state, which the takeover
    // clears.
    const auto sameFormat = other.numChannels == numChannels && other.rate == rate && other.length > 0;
    channels = std::move (other.channels);
    // The buffer count is fitted to this track's channel count, whatever the other track had.
    channels.resize ((size_t) numChannels);
    length = sameFormat ? other.length : 0;

    other.channels.clear();
    other.length = 0;
}

void Track::clear() noexcept
{
    for (auto& channel : channels)
        if (channel.size() > 0)
            std::memset (channel.data(), 0, (size_t) channel.size() * sizeof (float));
}

float* Track::getChannel (int64_t channel) noexcept
{
    // A zero length gives nullptr even while buffers kept by init still exist.
    if (channel < 0 || channel >= (int64_t) channels.size() || channel >= numChannels || length == 0)
        return nullptr;

    return channels[(size_t) channel].data();
}

const float* Track::getChannel (int64_t channel) const noexcept
{
    return const_cast<Track*> (this)->getChannel (channel);
}

} // namespace orlavo

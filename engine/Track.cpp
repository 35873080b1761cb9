#include "engine/Track.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orlavo
{

Track::Track() = default;
Track::~Track() = default;

void Track::init (int64_t numChannelsToUse, double rateToUse)
{
    numChannels = std::clamp<int64_t> (numChannelsToUse, 1, maxSongChannels);

    if (rateToUse > 0.0 && std::isfinite (rateToUse))
        rate = rateToUse;

    channels.clear();
    length = 0;
}

bool Track::setSize (uint64_t newLength)
{
    channels.clear();
    length = 0;

    try
    {
        std::vector<std::vector<float>> fresh ((size_t) numChannels);

        for (auto& channel : fresh)
            channel.assign ((size_t) newLength, 0.0f);

        channels = std::move (fresh);
        length = newLength;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
}

void Track::clear() noexcept
{
    for (auto& channel : channels)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

float* Track::getChannel (int64_t channel) noexcept
{
    if (channel < 0 || channel >= (int64_t) channels.size() || length == 0)
        return nullptr;

    return channels[(size_t) channel].data();
}

const float* Track::getChannel (int64_t channel) const noexcept
{
    return const_cast<Track*> (this)->getChannel (channel);
}

} // namespace orlavo

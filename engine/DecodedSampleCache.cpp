/*
 * Keeps decoded samples in a mutex-guarded list with a running byte total. A counter stamps every
 * hit and insertion, and entries are found by a linear search on their key. Once the total passes
 * the bound, entries are dropped in order of oldest stamp.
 */
#include "engine/DecodedSampleCache.h"

#include <algorithm>

namespace orlavo
{

// Counts each vector's capacity rather than its size, so memory that was reserved but not filled
// still counts toward the bound.
size_t DecodedSample::bytes() const noexcept
{
    size_t total = sizeof (DecodedSample);

    for (const auto& channel : samples)
        total += channel.capacity() * sizeof (float);

    return total;
}

bool DecodedSampleCache::Key::operator== (const Key& other) const noexcept
{
    return path == other.path && fileSize == other.fileSize && modified == other.modified && sampleLength == other.sampleLength
           && fileRate == other.fileRate && gainBits == other.gainBits && rate == other.rate && channels == other.channels;
}

DecodedSampleCache::DecodedSampleCache (size_t boundInBytes)
    : bound (boundInBytes)
{
}

std::shared_ptr<const DecodedSample> DecodedSampleCache::find (const Key& key, int64_t needed)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (auto& entry : entries)
    {
        if (entry.key == key)
        {
            // An entry too short for `needed` is reported as missing and its stamp is not
            // refreshed. The caller then decodes more, and insert replaces the entry.
            if (! entry.sample->covers (needed))
                return nullptr;

            entry.lastUse = ++uses;
            return entry.sample;
        }
    }

    return nullptr;
}

void DecodedSampleCache::insert (const Key& key, std::shared_ptr<const DecodedSample> sample)
{
    if (sample == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (lock);

    const auto same = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                                    {
                                        return e.key == key;
                                    });

    if (same != entries.end())
    {
        // The replaced entry's bytes come off before the new ones are added, so `bytes` stays the
        // sum over the entries.
        bytes -= same->sample->bytes();
        entries.erase (same);
    }

    bytes += sample->bytes();
    entries.push_back ({ key, std::move (sample), ++uses });

    // For example, with a bound of 100, an older entry of 60 and the new one of 70 (130 in all),
    // the older one goes. A new entry of 150 on its own ends the loop at one entry.
    while (bytes > bound && entries.size() > 1)
    {
        // The newest entry stays even when it alone is over the bound: a render is using it.
        const auto oldest = std::min_element (entries.begin(), entries.end() - 1,
                                              [] (const Entry& a, const Entry& b)
                                              {
                                                  return a.lastUse < b.lastUse;
                                              });
        bytes -= oldest->sample->bytes();
        entries.erase (oldest);
    }
}

void DecodedSampleCache::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    entries.clear();
    bytes = 0;
}

size_t DecodedSampleCache::getBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return bytes;
}

} // namespace orlavo

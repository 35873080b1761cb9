#pragma once

#include "engine/Track.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orlavo
{

// A sample file as the render mixes it: read, resampled to the song's rate and multiplied by the
// sample's gain, per channel. It holds the first `length` resampled samples (all of them when
// `complete`): a render decodes only what reaches its track. Never changed once made.
struct DecodedSample
{
    int channels = 0; // channels read from the file (at most the song's)
    int64_t frames = 0; // frames of sound the resampling reads from
    int64_t resampledLength = 0;
    int64_t length = 0; // resampled samples held per channel
    std::vector<float> samples[maxSongChannels];

    bool covers (int64_t needed) const noexcept { return length >= std::min (needed, resampledLength); }
    size_t bytes() const noexcept;
};

// The samples decoded so far, so that an edit decodes only samples it has not mixed before.
// Entries are kept per sample file and song rate, and dropped least recently used first once
// they hold more than the bound together.
//
// The bound, 128 MiB, holds the decoded samples of a whole audio universe several times over
// (the largest demo universe decodes to about 40 MiB of 44.1 kHz stereo floats), so that moving
// between universes and back decodes nothing again, while a 10-minute piece (212 MiB of track)
// stays below the memory a render took before there was a cache, when every event's file was
// read into buffers of its own.
//
// Thread contract: any thread; one mutex guards the entries (held for lookups and insertions
// only, never while decoding). Entries are shared: one that is dropped lives on while a render
// still mixes it.
class DecodedSampleCache final
{
public:
    static constexpr size_t defaultBound = (size_t) 128 << 20;

    // What an entry was decoded from: the file (as it was on disk), the sample's frame count and
    // gain, the song's rate and channel count.
    struct Key
    {
        std::string path;
        int64_t fileSize = 0;
        int64_t modified = 0;
        uint64_t sampleLength = 0;
        double fileRate = 0.0;
        uint32_t gainBits = 0;
        double rate = 0.0;
        int channels = 0;

        bool operator== (const Key& other) const noexcept;
        bool operator!= (const Key& other) const noexcept { return ! (*this == other); }
    };

    explicit DecodedSampleCache (size_t boundInBytes = defaultBound);

    // The entry for the key that holds at least `needed` resampled samples (or all there are),
    // or nullptr.
    std::shared_ptr<const DecodedSample> find (const Key& key, int64_t needed);

    // Keeps the entry for the key (replacing an older one), then drops the least recently used
    // others while the entries hold more than the bound.
    void insert (const Key& key, std::shared_ptr<const DecodedSample> entry);

    void clear();

    size_t getBytes() const;
    size_t getBound() const noexcept { return bound; }

private:
    struct Entry
    {
        Key key;
        std::shared_ptr<const DecodedSample> sample;
        uint64_t lastUse = 0;
    };

    mutable std::mutex lock;
    std::vector<Entry> entries;
    size_t bytes = 0;
    size_t bound;
    uint64_t uses = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecodedSampleCache)
};

} // namespace orlavo

/*
 * Owns two song slots, main and preview, each a mutex plus a song, and plays them from one atomic
 * transport word. Its low two bits are the play flags and its upper bits count changes. The
 * message thread replaces and rebuilds songs inside a BusySection, which holds the slot's mutex
 * and queues render notices until the outermost section ends; process, on the audio thread, only
 * tries the mutex. When a song reports its end, the audio thread clears its flag by
 * compare-and-swap against the word it read at the block's start, so any flag change or seek in
 * between wins.
 */
#include "engine/AudioKernel.h"

#include "engine/VectorOperations.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlavo
{

// Holds a slot's mutex for one piece of message-thread work on its song. Renders reported
// meanwhile are relayed after the mutex is released.
class AudioKernel::BusySection final
{
public:
    BusySection (AudioKernel& kernelToUse, SongSlot& slot)
        : kernel (kernelToUse),
          guard (slot.lock)
    {
        // Counts nesting, so renders are relayed only when the outermost section closes.
        ++kernel.busyDepth;
    }

    ~BusySection()
    {
        // Released before relaying, so a delegate that calls back into the kernel can take the
        // mutex again.
        guard.unlock();

        if (--kernel.busyDepth == 0 && ! kernel.pendingRenders.empty())
        {
            // Moved out before relaying, so renders queued by a delegate's own calls land in a
            // fresh list rather than in the one being iterated.
            auto renders = std::move (kernel.pendingRenders);
            kernel.pendingRenders.clear();

            for (const bool pushSnapshot : renders)
                kernel.songDidRender (pushSnapshot);
        }
    }

private:
    AudioKernel& kernel;
    std::unique_lock<std::mutex> guard;

    JUCE_DECLARE_NON_COPYABLE (BusySection)
};

AudioKernel::AudioKernel() = default;

AudioKernel::~AudioKernel()
{
    // Each reset happens under the slot's mutex, so an audio block already inside playSlot
    // finishes before its song is destroyed.
    for (auto* slot : { &mainSlot, &previewSlot })
    {
        const std::lock_guard<std::mutex> guard (slot->lock);
        slot->song.reset();
    }
}

void AudioKernel::setFormat (int64_t numChannelsToUse, double rateToUse) noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD
    numChannels = numChannelsToUse;
    rate = rateToUse;
}

template <typename Change>
void AudioKernel::changeFlags (Change change) noexcept
{
    constexpr auto flagBits = playingFlag | previewFlag;
    auto seen = transport.load (std::memory_order_acquire);

    for (;;)
    {
        // The counter lives in bits 2 and up and grows by changeStep, wrapping modulo 2^32, while
        // the flags are recomputed from the last word seen. Example: seen 9 (counter 8, playing)
        // with setPreviewPlaying (true) gives 8 + 4 = 12; the preview is refused while the main
        // song plays, so next is 13.
        const auto next = ((seen & ~flagBits) + changeStep) | (change (seen & flagBits) & flagBits);

        if (transport.compare_exchange_weak (seen, next, std::memory_order_acq_rel))
            return;
    }
}

void AudioKernel::setPlaying (bool shouldPlay) noexcept
{
    changeFlags ([shouldPlay] (uint32_t flags)
                 {
                     // Starting returns the playing bit alone, so it also clears the preview bit.
                     return shouldPlay ? playingFlag : (flags & ~playingFlag);
                 });
}

void AudioKernel::setPreviewPlaying (bool shouldPlay) noexcept
{
    changeFlags ([shouldPlay] (uint32_t flags)
                 {
                     return shouldPlay && (flags & playingFlag) == 0 ? (flags | previewFlag) : (flags & ~previewFlag);
                 });
}

bool AudioKernel::isPlaying() const noexcept
{
    return (transport.load (std::memory_order_acquire) & playingFlag) != 0;
}

bool AudioKernel::isPreviewPlaying() const noexcept
{
    return (transport.load (std::memory_order_acquire) & previewFlag) != 0;
}

void AudioKernel::stopIfUnchanged (uint32_t seen, uint32_t flag) noexcept
{
    auto expected = seen;
    // Any changeFlags or seek since the block began has altered the counter, so the exchange then
    // fails and the flag stays as the newer call left it.
    transport.compare_exchange_strong (expected, seen & ~flag, std::memory_order_acq_rel);
}

void AudioKernel::seek (float seconds) noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* song = mainSlot.song.get())
    {
        song->setPositionSeconds (static_cast<float> (seconds + getOutputLatency()));
        // Counts as a change of the transport, so that a block that ends the song meanwhile
        // does not stop a playback that the seek is about to restart.
        transport.fetch_add (changeStep, std::memory_order_acq_rel);
    }
}

void AudioKernel::setOutputLatency (double seconds) noexcept
{
    // NaN and infinities become 0, and negative values are raised to 0, so seek never places the
    // music behind the video's position.
    outputLatency.store (std::isfinite (seconds) ? std::max (0.0, seconds) : 0.0, std::memory_order_release);
}

uint64_t AudioKernel::getMainSongLength() const noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* song = mainSlot.song.get();
    return song != nullptr ? song->getLength() : 0;
}

double AudioKernel::getMainSongRate() const noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* song = mainSlot.song.get();
    return song != nullptr ? song->getRate() : 0.0;
}

void AudioKernel::createSong (SongSlot& slot, const Package& package, double duration, std::vector<TimeMarker> markers,
                              Score* score, bool pushSnapshot)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const BusySection busy (*this, slot);
    // The old song is moved out first, so the new one can take over its track. It is then
    // destroyed before prepare, so two tracks never exist while rendering.
    auto previous = std::move (slot.song);
    slot.song = std::make_unique<Song> (this, sampleCache);
    slot.song->setFormat (numChannels, rate);

    if (previous != nullptr)
        slot.song->takeOver (*previous);

    previous.reset();
    slot.song->prepare (package, duration, std::move (markers), score, pushSnapshot);
}

void AudioKernel::createMainSong (const AssetLibrary& library, double duration, std::vector<TimeMarker> markers,
                                  Score* score, bool pushSnapshot)
{
    if (const auto* package = library.getCurrentPackage())
        createSong (mainSlot, *package, duration, std::move (markers), score, pushSnapshot);
}

void AudioKernel::createPreviewSong (const Package& package, double duration, std::vector<TimeMarker> markers, Score* score)
{
    createSong (previewSlot, package, duration, std::move (markers), score, false);
}

void AudioKernel::rebuildAll (const AssetLibrary& library, std::vector<TimeMarker> markers, bool render)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* package = library.getCurrentPackage();

    if (mainSlot.song == nullptr || package == nullptr)
        return;

    const BusySection busy (*this, mainSlot);
    mainSlot.song->rebuildAll (*package, std::move (markers), render);
}

bool AudioKernel::reshuffleSection (const AssetLibrary& library, std::vector<TimeMarker> markers, int32_t index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto* package = library.getCurrentPackage();

    if (mainSlot.song == nullptr || package == nullptr)
        return false;

    const BusySection busy (*this, mainSlot);
    // Rebuilds without rendering, so that at most one render follows: reshuffleSection renders
    // when it changes the section; otherwise a rebuild that changed the parts is rendered here.
    const auto rebuilt = mainSlot.song->rebuildAll (*package, std::move (markers), false);

    if (mainSlot.song->reshuffleSection (*package, index))
        return true;

    if (rebuilt)
        mainSlot.song->rerender();

    return rebuilt;
}

void AudioKernel::songDidRender (bool pushSnapshot)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (busyDepth > 0)
    {
        // Renders reported while a slot is held wait for the outermost BusySection's destructor.
        pendingRenders.push_back (pushSnapshot);
        return;
    }

    if (delegate != nullptr)
        delegate->songDidRender (pushSnapshot);
}

void AudioKernel::playSlot (SongSlot& slot, float* const* out, int32_t numOutputChannels, int32_t numSamples,
                            int32_t startSample, bool offline, bool& finished) noexcept
{
    std::unique_lock<std::mutex> guard (slot.lock, std::defer_lock);

    // Offline (the export, on the message thread) waits for at most one audio block; online,
    // the audio thread never waits for the message thread's long work.
    if (offline)
        guard.lock();
    else if (! guard.try_lock())
    {
        // A busy song gives silence for exactly this region; channels whose pointer is null are
        // skipped.
        for (int32_t c = 0; c < numOutputChannels; ++c)
            if (out[c] != nullptr)
                vectorZero (out[c] + startSample, numSamples);

        return;
    }

    auto* song = slot.song.get();

    // An empty slot leaves the buffer as the caller passed it.
    if (song == nullptr)
        return;

    for (int32_t done = 0; done < numSamples; done += maxBlockSize)
    {
        bool pieceFinished = false;
        // Example: 10000 samples play as pieces of 4096, 4096 and 1808.
        const auto length = std::min (maxBlockSize, numSamples - done);
        song->getNextBlock (out, numOutputChannels, length, startSample + done, offline, pieceFinished);
        // Sticky across pieces: a song that ends in the first piece still reports finished after
        // the later ones.
        finished = finished || pieceFinished;

        // The track may hold samples beyond full scale; nothing beyond it leaves the kernel, for
        // the device and the export alike, so a file holds exactly what was heard.
        for (int32_t c = 0; c < numOutputChannels; ++c)
            if (out[c] != nullptr)
                vectorLimit (out[c] + startSample + done, 1.0f, length);
    }
}

void AudioKernel::process (float* const* out, int32_t numOutputChannels, int32_t numSamples, int32_t startSample,
                           bool offline) noexcept
{
    if (out == nullptr || numOutputChannels <= 0 || numSamples <= 0 || startSample < 0)
        return;

    // Keeps startSample + numSamples within 32 bits.
    numSamples = std::min (numSamples, std::numeric_limits<int32_t>::max() - startSample);
    // Read once, before playing: stopIfUnchanged compares against this value, so any change to the
    // word during the block keeps its flags.
    const auto seen = transport.load (std::memory_order_acquire);
    bool finished = false;

    if (offline)
    {
        // The export writes the main song only; a preview must never end up in it.
        playSlot (mainSlot, out, numOutputChannels, numSamples, startSample, true, finished);
        return;
    }

    if ((seen & playingFlag) != 0)
    {
        playSlot (mainSlot, out, numOutputChannels, numSamples, startSample, false, finished);

        if (finished)
            stopIfUnchanged (seen, playingFlag);
    }

    if ((seen & previewFlag) != 0)
    {
        // Reset so that the main song's end cannot stop the preview.
        finished = false;
        playSlot (previewSlot, out, numOutputChannels, numSamples, startSample, false, finished);

        if (finished)
            stopIfUnchanged (seen, previewFlag);
    }
}

} // namespace orlavo

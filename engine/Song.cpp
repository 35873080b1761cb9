/*
 * Holds one piece that is rendered in advance and then served block by block. prepare sizes track
 * 0 for the duration and makes the arranger over the score, arranging only a score that is empty.
 * render drains the arranger's events into the renderer and then tells the delegate.
 * reshuffleSection and rebuildAll change parts through the section operations and end in rerender,
 * which schedules the events again before rendering. getNextBlock touches only the track and the
 * atomic position, and those are all it shares with the message thread.
 */
#include "engine/Song.h"

#include "engine/Arranger.h"
#include "engine/SamplePool.h"
#include "engine/SectionArrangement.h"
#include "engine/VectorOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlavo
{

namespace
{
// The ceiling of a sample count is clamped in double before it is converted. For example, 48000 Hz
// × 1e6 s gives 4.8e10, which becomes 2147483647.
constexpr double largestLength = std::numeric_limits<int32_t>::max();
} // namespace

Song::Song (SongDelegate* delegateToUse, std::shared_ptr<DecodedSampleCache> cache)
    : delegate (delegateToUse),
      renderer (std::move (cache))
{
    // Every other method reaches the song's single track through tracks.front(), so it must be
    // there from construction on.
    tracks.push_back (std::make_unique<Track>());
}

void Song::takeOver (Song& previous)
{
    JUCE_ASSERT_MESSAGE_THREAD
    tracks.front()->takeOver (*previous.tracks.front());
    renderer.takeOver (previous.renderer);
    // After giving up its track, the previous song reports no length.
    previous.length = 0;
}

Song::~Song() = default;

void Song::setFormat (int64_t numChannelsToUse, double rateToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD
    numChannels = std::clamp<int64_t> (numChannelsToUse, 1, maxSongChannels);

    // A rate that is not positive and finite keeps the one already set, which is 44100 at first.
    if (rateToUse > 0.0 && std::isfinite (rateToUse))
        rate = rateToUse;

    for (auto& track : tracks)
        track->init (numChannels, rate);

    renderer.forgetTrack (false);
}

void Song::prepare (const Package& package, double duration, std::vector<TimeMarker> markers, Score* score, bool pushSnapshot)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (score != nullptr);

    const auto samples = std::ceil (rate * duration);
    // For example, 44100 Hz × 2.5 s gives 110250 samples, while a duration of zero or less gives
    // 0.
    length = samples > 0.0 ? (uint64_t) std::min (samples, largestLength) : 0; // NaN gives 0 too

    // A track taken over with its samples keeps them when it has the length already.
    for (auto& track : tracks)
    {
        if (track->getLength() == length && length > 0)
            continue;

        // A failed allocation zeroes the song's length, and the block below then shrinks every
        // track to match.
        if (! track->setSize (length))
            length = 0;

        renderer.forgetTrack (true);
    }

    // This also runs when the duration itself gave 0, so no track keeps samples from before.
    if (length == 0)
    {
        for (auto& track : tracks)
            track->setSize (0);

        renderer.forgetTrack (true);
    }

    tempo = (double) package.tempo;

    // The assert stops only debug builds; in release builds a null score leaves the track sized
    // with nothing arranged or rendered.
    if (score == nullptr)
        return;

    // Each prepare replaces the arranger, so parts and events come from this score alone.
    arranger = std::make_unique<Arranger> (tempo, duration, score);

    for (auto& marker : markers)
        collectCandidatePartNames (package, marker);

    const auto pool = collectSamplePool (package);
    rebuildScoreParts (*arranger, pool, markers, score->isEmpty());
    render (pushSnapshot);
}

void Song::render (bool pushSnapshot)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& track = *tracks.front();

    std::vector<const ScoreEvent*> events;

    // Without an arranger the list stays empty, and the piece is rendered from no events.
    if (arranger != nullptr)
        while (const auto* event = arranger->nextEvent())
            events.push_back (event);

    renderer.renderPiece (track, events, tempo);
    renderer.releaseBuffers();

    if (delegate != nullptr)
        delegate->songDidRender (pushSnapshot);
}

void Song::rerender()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (arranger == nullptr)
        return;

    // render only drains the cursor, so the events must be scheduled again first or the parts'
    // changes would not be heard.
    arranger->scheduleEvents();
    render (true);
}

bool Song::reshuffleSection (const Package& package, int32_t index)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (arranger == nullptr)
        return false;

    const auto pool = collectSamplePool (package);
    auto* part = arranger->partAt (index);

    if (part == nullptr)
        return false;

    // The copy is taken before the refill so the result can be compared with what the part held.
    const auto before = *part;
    fillScorePart (*arranger, *part, pool);

    // The events were scheduled from this very content: they stay, and so does the track.
    if (sameContent (before, *part))
        return false;

    rerender();
    return true;
}

bool Song::rebuildAll (const Package& package, std::vector<TimeMarker> markers, bool renderAgain)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (arranger == nullptr)
        return false;

    for (auto& marker : markers)
        collectCandidatePartNames (package, marker);

    const auto changed = buildScoreParts (*arranger, package.samples, markers);

    // The result says whether the parts changed, whether or not this renders.
    if (renderAgain)
        rerender();

    return changed;
}

void Song::getNextBlock (float* const* out, int32_t numOutputChannels, int32_t numSamples, int32_t startSample,
                         bool offline, bool& finished) noexcept
{
    if (out == nullptr || numOutputChannels <= 0 || numSamples <= 0 || startSample < 0)
        return;

    const auto& track = *tracks.front();
    const auto trackLength = (int64_t) track.getLength();
    const auto n = (int64_t) numSamples;
    auto readPosition = offline ? (int64_t) startSample : position.load (std::memory_order_acquire);

    // The part of [readPosition, readPosition + n) that lies inside the track.
    const auto first = std::clamp<int64_t> (-readPosition, 0, n);
    // With readPosition −3, n 10 and a track of 5, first is 3 and last is 8: block samples 3 to 7
    // get track samples 0 to 4, and the rest stay zero.
    const auto last = std::clamp<int64_t> (trackLength - readPosition, 0, n);

    for (int32_t c = 0; c < numOutputChannels; ++c)
    {
        auto* dst = out[c];

        if (dst == nullptr)
            continue;

        // Each output channel is written from startSample on, both offline and online.
        dst += startSample;
        vectorZero (dst, numSamples);

        const auto* src = track.getChannel (c);

        // A null source means a channel the song lacks or an empty track, so that output stays
        // zeroed.
        if (src != nullptr && last > first)
            vectorAdd (dst + first, src + (readPosition + first), dst + first, (int32_t) (last - first));
    }

    if (offline)
        return;

    // A seek that lands while this block is being written wins: the position is moved on only
    // when it still holds the value this block was read from.
    const auto next = readPosition + n;
    // When a seek has changed the position, the exchange fails, the seek's value stays, and
    // finished is false. With a length of 100, reading 96 with n 4 gives next 100, which is not
    // past the end, so finished is reported on the following block.
    finished = position.compare_exchange_strong (readPosition, next, std::memory_order_acq_rel)
               && next > trackLength;
}

void Song::setPositionSeconds (float seconds) noexcept
{
    JUCE_ASSERT_MESSAGE_THREAD
    position.store (clampToInt32 ((double) seconds * rate), std::memory_order_release);
}

} // namespace orlavo

// Edits re-render only what changed, onto the track of the song before: the track must come out
// bit for bit as a render of the score's events from silence.

#include "AudioFixtures.h"
#include "PieceEdits.h"

#include "engine/AudioKernel.h"
#include "engine/ChangedSpans.h"
#include "engine/EventRenderer.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orlavo
{
namespace
{

using test::AudioFolder;
using test::channelOf;
using test::PieceEdits;
using test::TestCatalogue;

// Where the track differs from the score's events rendered one by one onto silence with a
// renderer of its own, then faded: "" when nowhere.
std::string differenceFromScratch (const Track& track, const Score& score, double tempo)
{
    Track fresh;
    fresh.init (track.getNumChannels(), track.getRate());
    fresh.setSize (track.getLength());
    EventRenderer renderer;

    for (const auto& event : score.events)
        renderer.renderEvent (fresh, event, tempo);

    renderer.applyTailFade (fresh, tempo);

    for (int64_t c = 0; c < track.getNumChannels(); ++c)
    {
        const auto* ours = track.getChannel (c);
        const auto* theirs = fresh.getChannel (c);

        if (ours == nullptr || theirs == nullptr)
            return "channel " + std::to_string (c) + " missing";

        for (uint64_t i = 0; i < track.getLength(); ++i)
            if (std::memcmp (ours + i, theirs + i, sizeof (float)) != 0)
                return "channel " + std::to_string (c) + " differs first at " + std::to_string (i) + ": "
                       + std::to_string (ours[i]) + " instead of " + std::to_string (theirs[i]);
    }

    return {};
}

// The first sample outside the spans where the two differ: "" when none.
std::string outsideSpans (const std::vector<float>& before, const std::vector<float>& after, const std::vector<TrackSpan>& spans)
{
    size_t span = 0;

    for (size_t i = 0; i < before.size(); ++i)
    {
        while (span < spans.size() && spans[span].second <= static_cast<int64_t> (i))
            ++span;

        const auto inside = span < spans.size() && spans[span].first <= static_cast<int64_t> (i);

        if (! inside && std::memcmp (&before[i], &after[i], sizeof (float)) != 0)
            return "sample " + std::to_string (i) + " changed outside the spans";
    }

    return {};
}

struct Format
{
    int64_t channels;
    double rate; // the files are at 44100 Hz: one rate copies, the other interpolates
};

TEST (IncrementalRender, EveryEditGivesTheTrackOfARenderFromSilence)
{
    AudioFolder folder;
    TestCatalogue catalogue (folder);

    for (const auto format : { Format { 2, 44100.0 }, Format { 1, 44100.0 }, Format { 2, 48000.0 }, Format { 1, 48000.0 } })
    {
        SCOPED_TRACE (std::to_string (format.channels) + " channels at " + std::to_string ((int) format.rate) + " Hz");

        AudioKernel kernel;
        kernel.setFormat (format.channels, format.rate);
        PieceEdits piece (kernel, catalogue.library);

        ASSERT_TRUE (piece.hasPhrase());
        ASSERT_EQ (differenceFromScratch (kernel.getMainSong()->getTrack(), piece.score, PieceEdits::tempo), "");

        for (const auto& edit : piece.edits)
        {
            SCOPED_TRACE (edit.name);
            const auto before = channelOf (kernel.getMainSong()->getTrack(), 0);
            const auto numberBefore = kernel.getMainSong()->getLastChange().after;
            edit.apply();
            ASSERT_NE (kernel.getMainSong(), nullptr);
            EXPECT_EQ (differenceFromScratch (kernel.getMainSong()->getTrack(), piece.score, PieceEdits::tempo), "");

            // What the render says it changed: every sample that differs lies in its spans, and a
            // render onto the same samples names the samples it started from.
            const auto& change = kernel.getMainSong()->getLastChange();
            const auto after = channelOf (kernel.getMainSong()->getTrack(), 0);
            EXPECT_NE (change.after, numberBefore);

            if (change.before != 0)
            {
                EXPECT_EQ (change.before, numberBefore);
                ASSERT_EQ (after.size(), before.size());
                EXPECT_EQ (outsideSpans (before, after, change.spans), "");
            }
            else
            {
                EXPECT_EQ (change.spans, (std::vector<TrackSpan> { TrackSpan { 0, static_cast<int64_t> (after.size()) } }));
            }
        }
    }
}

// Footprints of the events from the given track positions on, each 100 samples long.
std::vector<EventFootprint> eventsAt (const std::vector<int64_t>& starts)
{
    std::vector<EventFootprint> events;

    for (const auto start : starts)
    {
        EventFootprint event;
        event.sample.path = "/a.wav";
        event.startPos = start;
        event.lengthPos = event.count = 100;
        events.push_back (event);
    }

    return events;
}

TEST (IncrementalRender, ChangedSpansCoverWhatTheEditsTouch)
{
    struct Case
    {
        const char* what;
        std::vector<int64_t> before, after;
        std::vector<TrackSpan> spans;
    };

    const Case cases[] = {
        { "nothing changed", { 0, 50, 400 }, { 0, 50, 400 }, {} },
        { "one event moved", { 0, 200, 400 }, { 0, 250, 400 }, { { 200, 350 } } },
        { "one added in the middle of the list", { 0, 400 }, { 0, 700, 400 }, { { 700, 800 } } },
        { "one removed", { 0, 300, 400 }, { 0, 400 }, { { 300, 400 } } },
        // One of them keeps its place in the common order; the other's span is mixed again
        // (with both events, in the new order).
        { "two overlapping events swapped", { 0, 30, 400 }, { 30, 0, 400 }, { { 0, 100 } } },
        { "an event past the end of the track", { 0, 950 }, { 0, 1200 }, { { 950, 1000 } } },
        { "all new", { 0 }, { 500 }, { { 0, 100 }, { 500, 600 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (changedSpans (eventsAt (c.before), eventsAt (c.after), 1000), c.spans);
    }

    auto louder = eventsAt ({ 0, 400 });
    louder[1].sample.gainBits = 1;
    EXPECT_EQ (changedSpans (eventsAt ({ 0, 400 }), louder, 1000), (std::vector<TrackSpan> { { 400, 500 } })) << "a gain change";
}

TEST (IncrementalRender, TheCacheKeepsItsBoundDroppingTheLeastRecentlyUsed)
{
    auto entryOf = [] (size_t floats)
    {
        auto entry = std::make_shared<DecodedSample>();
        entry->channels = 1;
        entry->length = entry->resampledLength = (int64_t) floats;
        entry->samples[0].resize (floats);
        return entry;
    };

    auto keyOf = [] (const char* path)
    {
        DecodedSampleCache::Key key;
        key.path = path;
        key.rate = 44100.0;
        return key;
    };

    const auto size = entryOf (1000)->bytes();
    DecodedSampleCache cache (3 * size);
    cache.insert (keyOf ("a"), entryOf (1000));
    cache.insert (keyOf ("b"), entryOf (1000));
    cache.insert (keyOf ("c"), entryOf (1000));
    EXPECT_NE (cache.find (keyOf ("a"), 1000), nullptr); // a is now more recent than b

    cache.insert (keyOf ("d"), entryOf (1000));
    EXPECT_LE (cache.getBytes(), 3 * size);
    EXPECT_EQ (cache.find (keyOf ("b"), 1), nullptr) << "the least recently used goes first";
    EXPECT_NE (cache.find (keyOf ("a"), 1), nullptr);
    EXPECT_NE (cache.find (keyOf ("d"), 1), nullptr);

    auto partial = entryOf (500);
    partial->resampledLength = 2000;
    cache.insert (keyOf ("e"), partial);
    EXPECT_NE (cache.find (keyOf ("e"), 500), nullptr);
    EXPECT_EQ (cache.find (keyOf ("e"), 501), nullptr) << "an entry that holds too little of the file";

    auto otherRate = keyOf ("a");
    otherRate.rate = 48000.0;
    EXPECT_EQ (cache.find (otherRate, 1), nullptr) << "entries are per song rate";
}

} // namespace
} // namespace orlavo

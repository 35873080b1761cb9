// Edits re-render only what changed, onto the track of the song before: the track must come out
// bit for bit as a render of the score's events from silence.

#include "AudioFixtures.h"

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
using test::TestCatalogue;

constexpr double duration = 30.0; // 60 beats at the catalogue's 120 beats per minute

TimeMarker markerAt (ScorePartType type, int32_t beat, bool usesTheme = false)
{
    auto marker = makeTimeMarker (type, {});
    marker->scoreTime = scoreTimeFromBeats (beat);
    marker->usesTheme = usesTheme;
    return *marker;
}

bool hasPhrase (const Score& score)
{
    return std::any_of (score.events.begin(), score.events.end(), [] (const ScoreEvent& e)
                        {
                            return e.sample != nullptr && e.sample->type == eventSample && e.sample->eventSubType == phraseEvent;
                        });
}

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
        Score score;
        std::vector<TimeMarker> markers { markerAt (startType, 0), markerAt (buildUpType, 8), markerAt (climaxType, 20, true),
                                          markerAt (buildDownType, 36), markerAt (sonicLogoType, 52) };

        // An arrangement with a phrase event, whose start moves at every schedule.
        for (int attempt = 0; attempt < 200 && ! hasPhrase (score); ++attempt)
        {
            score = {};
            kernel.createMainSong (catalogue.library, duration, markers, &score, true);
        }

        ASSERT_TRUE (hasPhrase (score));
        ASSERT_EQ (differenceFromScratch (kernel.getMainSong()->getTrack(), score, 120.0), "");

        const auto savedScore = score;
        const auto savedMarkers = markers;
        const auto* memory = kernel.getMainSong()->getTrack().getChannel (0);

        auto rebuild = [&]
        {
            kernel.rebuildAll (catalogue.library, markers, true);
        };

        const std::pair<const char*, std::function<void()>> edits[] = {
            { "reshuffle", [&]
              {
                  kernel.reshuffleSection (catalogue.library, markers, 2);
              } },
            { "brand melody off", [&]
              {
                  markers[2].usesTheme = false;
                  rebuild();
              } },
            { "brand melody on", [&]
              {
                  markers[1].usesTheme = true;
                  rebuild();
              } },
            { "type change", [&]
              {
                  markers[1].type = climaxType;
                  kernel.rebuildAll (catalogue.library, markers, false);
                  kernel.reshuffleSection (catalogue.library, markers, 1);
              } },
            { "move", [&]
              {
                  markers[3].scoreTime = scoreTimeFromBeats (44);
                  rebuild();
              } },
            { "add", [&]
              {
                  markers.insert (markers.begin() + 2, markerAt (buildUpType, 14));
                  rebuild();
              } },
            { "remove", [&]
              {
                  markers.erase (markers.begin() + 1);
                  rebuild();
              } },
            { "undo: a new song on the saved score", [&]
              {
                  score = savedScore;
                  markers = savedMarkers;
                  kernel.createMainSong (catalogue.library, duration, markers, &score, false);
                  EXPECT_EQ (kernel.getMainSong()->getTrack().getChannel (0), memory) << "the new song keeps the track's memory";
              } },
            { "open after a shorter piece", [&]
              {
                  Score other;
                  kernel.createMainSong (catalogue.library, 4.0, { markerAt (climaxType, 0) }, &other, false);
                  score = savedScore;
                  kernel.createMainSong (catalogue.library, duration, markers, &score, false);
              } },
            { "reshuffle after the open", [&]
              {
                  kernel.reshuffleSection (catalogue.library, markers, 3);
              } },
        };

        for (const auto& [name, edit] : edits)
        {
            SCOPED_TRACE (name);
            edit();
            ASSERT_NE (kernel.getMainSong(), nullptr);
            EXPECT_EQ (differenceFromScratch (kernel.getMainSong()->getTrack(), score, 120.0), "");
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

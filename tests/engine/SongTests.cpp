/*
 * Tests drive Song from preparation through playback. A fixture prepares a Song from a score that
 * already holds one looping event, and the tests check the rendered track sample by sample against
 * the source levels and the tail fade. Block reads are tested online, where the position advances
 * and finished is set once a block goes past the end, and offline, where each block reads at its
 * offset and the position stays put. Arrangement tests prepare from markers with an empty score,
 * reshuffle and rebuild, and compare the track with a fresh EventRenderer pass. A RenderLog
 * delegate counts the renders.
 */
#include "AudioFixtures.h"

#include "engine/EventRenderer.h"
#include "engine/PartContent.h"
#include "engine/Song.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace orlavo
{
namespace
{

using test::AudioFolder;
using test::channelOf;

// Records the flag of each songDidRender call in order. Because one log is shared by every Song a
// test makes, the entries pile up across songs.
struct RenderLog final : public SongDelegate
{
    void songDidRender (bool pushSnapshot) override { flags.push_back (pushSnapshot); }
    std::vector<bool> flags;
};

// A song whose score holds its events already, so preparing it arranges nothing.
class SongWithEvents : public testing::Test
{
protected:
    // At tempo 120 a beat lasts half a second. The single event starts at zero and reaches beat
    // 64, which is 32 seconds, so it covers every duration the tests use.
    SongWithEvents()
    {
        package.tempo = 120;
        package.sonicLogo = &logo;
        // The levels are 16384 and -8192. The render test expects them back as 0.5 and -0.25 on
        // the left and right channels.
        steady = folder.writeWav ("steady.wav", 8000.0, 2, 4000, [] (int c, int)
                                  {
                                      return c == 0 ? 16384 : -8192;
                                  });
        steady.type = loopSample;
        score.events.push_back ({ {}, scoreTimeFromBeats (64), &steady, {} });
    }

    // setFormat comes before prepare, so the length and track size use this rate. Each call makes
    // a new Song, and all of them report to the same log.
    std::unique_ptr<Song> makeSong (double rate, double duration, bool pushSnapshot = true, int64_t channels = 2)
    {
        auto song = std::make_unique<Song> (&log);
        song->setFormat (channels, rate);
        song->prepare (package, duration, {}, &score, pushSnapshot);
        return song;
    }

    AudioFolder folder;
    Sample logo;
    Sample steady;
    Package package;
    Score score;
    RenderLog log;
};

TEST_F (SongWithEvents, LengthIsTheDurationRoundedUpToWholeSamples)
{
    struct Case
    {
        double duration;
        uint64_t length;
    };

    // At 44100 Hz, 10 s gives exactly 441000 samples. 10.0000001 s gives 441000.0044 samples,
    // which rounds up to 441001. Zero, negative and NaN durations all give an empty song.
    for (const auto& c : { Case { 10.0, 441000 }, Case { 10.0000001, 441001 }, Case { 0.0, 0 }, Case { -3.0, 0 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 0 } })
    {
        SCOPED_TRACE (c.duration);
        const auto song = makeSong (44100.0, c.duration);
        EXPECT_EQ (song->getLength(), c.length);
        EXPECT_EQ (song->getTrack().getLength(), c.length);
    }
}

// The steady loop covers the whole piece: full level up to the last two beats, which fade out.
TEST_F (SongWithEvents, RendersTheGivenEventsAndFadesTheEnd)
{
    // 3 s at 8000 Hz gives 24000 samples. The last two beats take 1 s, or 8000 samples, so the
    // fade starts at sample 16000.
    const auto song = makeSong (8000.0, 3.0);
    const auto left = channelOf (song->getTrack(), 0);
    const auto right = channelOf (song->getTrack(), 1);
    ASSERT_EQ (left.size(), 24000u);

    // Squared linear fall over the 8000 fade samples. For example, i = 4000 gives (1 − 0.5)² =
    // 0.25.
    const auto gainOf = [] (int i)
    {
        const auto g = 1.0 - i / 8000.0;
        return g * g;
    };

    for (int i = 0; i < 16000; ++i)
    {
        ASSERT_EQ (left[(size_t) i], 0.5f) << i;
        ASSERT_EQ (right[(size_t) i], -0.25f) << i;
    }

    // Checks every 101st fade sample rather than all 8000.
    for (int i = 0; i < 8000; i += 101)
        ASSERT_NEAR (left[(size_t) (16000 + i)], 0.5 * gainOf (i), 1e-6) << i;

    // prepare renders exactly once and passes on the pushSnapshot it was given.
    EXPECT_EQ (log.flags, std::vector<bool> { true });
}

TEST_F (SongWithEvents, TellsTheDelegateOncePerRenderWithItsFlag)
{
    // This song is destroyed at once, but its render is still logged.
    makeSong (8000.0, 1.0, false);
    EXPECT_EQ (log.flags, std::vector<bool> { false });

    const auto song = makeSong (8000.0, 1.0, true);
    EXPECT_EQ (log.flags, (std::vector<bool> { false, true }));

    song->render (false);
    EXPECT_EQ (log.flags, (std::vector<bool> { false, true, false }));
}

TEST_F (SongWithEvents, RenderingAgainGivesTheSameTrack)
{
    auto shot = folder.writeWav ("shot.wav", 44100.0, 1, 3000, [] (int, int i)
                                 {
                                     return (i * 31) % 20000 - 10000;
                                 });
    // Adds a mono clip at a different rate, with fixed sawtooth values. The two renders below are
    // then compared bit for bit, so the rendering must be deterministic.
    score.events.push_back ({ scoreTimeFromBeats (1), scoreTimeFromBeats (1), &shot, { 0, 0, 0.125 } });

    const auto first = makeSong (44100.0, 2.0);
    const auto second = makeSong (44100.0, 2.0);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (channelOf (first->getTrack(), c), channelOf (second->getTrack(), c));
}

TEST_F (SongWithEvents, OnlineBlocksMoveOnAndFinishPastTheEnd)
{
    // Passing 1 as the channel count means only the left buffer is written.
    const auto song = makeSong (8000.0, 0.5); // 4000 samples
    const auto track = channelOf (song->getTrack(), 0);
    std::vector<float> left (1500), right (1500);
    float* out[] = { left.data(), right.data() };

    struct Step
    {
        int32_t n;
        int64_t readFrom;
        bool finished;
    };

    // 1000 + 1500 + 1500 reaches the end exactly: not finished until a block goes past it.
    for (const auto& step : { Step { 1000, 0, false }, Step { 1500, 1000, false }, Step { 1500, 2500, false },
                              Step { 10, 4000, true }, Step { 1500, 4010, true } })
    {
        SCOPED_TRACE (step.readFrom);
        // finished starts as the opposite of the expected value, so a call that failed to set it
        // would be caught.
        bool finished = ! step.finished;
        std::fill (left.begin(), left.end(), 9.0f);
        song->getNextBlock (out, 1, step.n, 0, false, finished);

        EXPECT_EQ (finished, step.finished);
        EXPECT_EQ (song->getPosition(), step.readFrom + step.n);

        for (int i = 0; i < step.n; ++i)
        {
            const auto at = step.readFrom + i;
            ASSERT_EQ (left[(size_t) i], at < 4000 ? track[(size_t) at] : 0.0f) << i;
        }

        // A block shorter than the buffer leaves the 9.0 marker just past its end.
        if (step.n < 1500)
        {
            EXPECT_EQ (left[(size_t) step.n], 9.0f) << "nothing past the block is written";
        }
    }
}

TEST_F (SongWithEvents, OfflineBlocksReadAtTheirOffsetAndKeepThePosition)
{
    const auto song = makeSong (8000.0, 0.5);
    const auto track = channelOf (song->getTrack(), 1);
    // 0.25 s at 8000 Hz is sample 2000. Offline reads ignore this position, and it is expected
    // back unchanged afterwards.
    song->setPositionSeconds (0.25f);

    std::vector<float> left (5000, 9.0f), right (5000, 9.0f);
    float* out[] = { left.data(), right.data() };
    bool finished = true;

    // Each block reads the track at offset s and fills the same slice of the output. The five
    // blocks (four of 1024 and one of 904) therefore leave the track's 4000 samples followed by
    // 1000 zeros.
    for (int32_t s = 0; s < 5000; s += 1024)
        song->getNextBlock (out, 2, std::min (1024, 5000 - s), s, true, finished);

    EXPECT_TRUE (finished) << "left alone offline";
    EXPECT_EQ (song->getPosition(), 2000);

    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (right[(size_t) i], i < 4000 ? track[(size_t) i] : 0.0f) << i;
}

TEST_F (SongWithEvents, PositionsBeforeTheStartReadSilence)
{
    const auto song = makeSong (8000.0, 0.5);
    const auto track = channelOf (song->getTrack(), 0);
    song->setPositionSeconds (-0.01f); // trunc (−79.9999…)
    EXPECT_EQ (song->getPosition(), -79);
    // 0.015625 is exactly 2⁻⁶, so 0.015625 × 8000 = 125 with no rounding.
    song->setPositionSeconds (-0.015625f); // 125 samples before the start
    EXPECT_EQ (song->getPosition(), -125);

    std::vector<float> left (200, 9.0f);
    float* out[] = { left.data() };
    bool finished = true;
    // Of the 200 samples, 125 are silence before the start and 75 come from track[0..74]. Because
    // the block ends inside the song, finished is cleared.
    song->getNextBlock (out, 1, 200, 0, false, finished);

    EXPECT_FALSE (finished);

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (left[(size_t) i], i < 125 ? 0.0f : track[(size_t) i - 125]) << i;

    // A seek far before the start, and far past it, only ever reads silence.
    for (float seconds : { -1.0e9f, 1.0e9f })
    {
        // ±1e9 s is ±8e12 samples at 8000 Hz, outside the song in both directions.
        song->setPositionSeconds (seconds);
        std::fill (left.begin(), left.end(), 9.0f);
        song->getNextBlock (out, 1, 200, 0, false, finished);
        EXPECT_EQ (left, std::vector<float> (200, 0.0f));
    }
}

TEST_F (SongWithEvents, OutputChannelsBeyondTheSongsAreSilent)
{
    // A one-channel song: its track has no second channel.
    const auto song = makeSong (8000.0, 2.0, true, 1);
    EXPECT_EQ (song->getNumChannels(), 1);
    EXPECT_EQ (song->getTrack().getChannel (1), nullptr);

    std::vector<float> left (100, 9.0f), right (100, 9.0f), third (100, 9.0f);
    float* out[] = { left.data(), right.data(), third.data() };
    bool finished = false;
    // Three output channels are asked for, but the song has only one. The left output gets the
    // loop's 0.5 level and the extra channels are zeroed.
    song->getNextBlock (out, 3, 100, 0, false, finished);

    EXPECT_EQ (left, std::vector<float> (100, 0.5f));
    EXPECT_EQ (right, std::vector<float> (100, 0.0f));
    EXPECT_EQ (third, std::vector<float> (100, 0.0f));
}

// With an empty score the song arranges the sections itself; section changes arrange and
// render again, and each render replaces the track rather than adding to it.
// A start at beat 0, a climax at beat 8 and a sonic logo at beat 16.
std::vector<TimeMarker> threeSections()
{
    // The loop copies each marker made by makeTimeMarker. At 120 bpm, beat 16 is 8 s, inside the
    // 10 s songs that use these sections.
    std::vector<TimeMarker> markers;
    for (const auto& [type, beat] : { std::pair { startType, 0 }, std::pair { climaxType, 8 }, std::pair { sonicLogoType, 16 } })
    {
        auto marker = makeTimeMarker (type, {});
        marker->scoreTime = scoreTimeFromBeats (beat);
        markers.push_back (*marker);
    }
    return markers;
}

TEST (SongArrangement, ArrangesAndRendersAgainAfterChanges)
{
    AudioFolder folder;
    test::TestCatalogue catalogue (folder);
    auto& package = catalogue.package();
    RenderLog log;
    Score score;

    auto markers = threeSections();

    Song song (&log);
    song.setFormat (2, 44100.0);
    // The score starts empty, so prepare arranges one part per marker and fills in the events.
    song.prepare (package, 10.0, markers, &score, true);

    EXPECT_EQ (score.parts.size(), 3u);
    EXPECT_FALSE (score.events.empty());
    EXPECT_EQ (log.flags, std::vector<bool> { true });

    // The track is exactly the score's events rendered once, with the tail fade.
    const auto matchesFreshRender = [&]
    {
        Track fresh;
        fresh.init (2, 44100.0);
        fresh.setSize (song.getLength());
        EventRenderer renderer;
        for (const auto& event : score.events)
            renderer.renderEvent (fresh, event, 120.0);
        renderer.applyTailFade (fresh, 120.0);
        return channelOf (fresh, 0) == channelOf (song.getTrack(), 0) && channelOf (fresh, 1) == channelOf (song.getTrack(), 1);
    };

    EXPECT_TRUE (matchesFreshRender());

    // With three parts, valid indices are 0 to 2. Out-of-range indices return false and do not
    // render.
    EXPECT_FALSE (song.reshuffleSection (package, 3));
    EXPECT_FALSE (song.reshuffleSection (package, -1));
    EXPECT_EQ (log.flags.size(), 1u) << "an index outside the parts is ignored";

    // A refill that draws what the section held renders nothing; one that differs renders once.
    auto rendered = false;

    // A reshuffle may draw the same content again. The test retries up to 200 times until one
    // differs, and checks that each unchanged draw left the log untouched.
    for (int attempt = 0; attempt < 200 && ! rendered; ++attempt)
    {
        const auto before = score;
        rendered = song.reshuffleSection (package, 1);
        EXPECT_EQ (log.flags.size(), rendered ? 2u : 1u);

        if (! rendered)
        {
            EXPECT_TRUE (sameContent (score.parts[1], before.parts[1]));
        }
    }

    ASSERT_TRUE (rendered);
    EXPECT_EQ (log.flags, (std::vector<bool> { true, true }));
    EXPECT_TRUE (matchesFreshRender());

    // Dropping the climax marker leaves two sections. The rebuild with false re-arranges them
    // without rendering.
    markers.erase (markers.begin() + 1);
    song.rebuildAll (package, markers, false);
    EXPECT_EQ (score.parts.size(), 2u);
    EXPECT_EQ (log.flags.size(), 2u) << "no render asked for";

    song.rebuildAll (package, markers, true);
    EXPECT_EQ (log.flags, (std::vector<bool> { true, true, true }));
    EXPECT_TRUE (matchesFreshRender());
}

// Preparing arranges only a score that holds nothing. Parts without events are a piece whose
// every sample fell outside it: they stay as they are, and the piece stays silent.
TEST (SongArrangement, OnlyAScoreThatHoldsNothingIsArrangedWhenPrepared)
{
    AudioFolder folder;
    test::TestCatalogue catalogue (folder);
    auto& package = catalogue.package();
    RenderLog log;

    auto markers = threeSections();

    // Arranges a score once, so its parts and events can be reused in the cases below.
    Score arranged;
    {
        Song song (&log);
        song.setFormat (2, 44100.0);
        song.prepare (package, 10.0, markers, &arranged, true);
    }
    ASSERT_EQ (arranged.parts.size(), 3u);
    ASSERT_FALSE (arranged.events.empty());

    Score partsOnly = arranged;
    partsOnly.events.clear();
    Score eventsOnly = arranged;
    eventsOnly.parts.clear();

    // A score holding nothing is arranged anew. Any other score is kept as it was, as checked by
    // comparing its JSON. Parts with no events render to silence.
    const struct
    {
        const char* name;
        Score score;
        bool arrangesAnew;
        bool silent;
    } cases[] = {
        { "no events and no parts", Score {}, true, false },
        { "parts and no events", partsOnly, false, true },
        { "events and no parts", eventsOnly, false, false },
        { "parts and events", arranged, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto score = c.score;
        Song song (&log);
        song.setFormat (2, 44100.0);
        song.prepare (package, 10.0, markers, &score, true);

        if (c.arrangesAnew)
        {
            EXPECT_EQ (score.parts.size(), markers.size());
            EXPECT_FALSE (score.events.empty());
        }
        else
        {
            EXPECT_EQ (score.toJson(), c.score.toJson());
        }

        const auto left = channelOf (song.getTrack(), 0);
        const auto silent = std::all_of (left.begin(), left.end(), [] (float sample)
                                         {
                                             return sample == 0.0f;
                                         });
        EXPECT_EQ (silent, c.silent);
    }
}

TEST (Song, PositionFromSeconds)
{
    Song song (nullptr);
    song.setFormat (2, 44100.0);
    song.setPositionSeconds (1.5f);
    // 1.5 s × 44100 = 66150. No delegate is needed because nothing is rendered.
    EXPECT_EQ (song.getPosition(), 66150);
}

} // namespace
} // namespace orlavo

#include "AudioFixtures.h"

#include "engine/EventRenderer.h"
#include "engine/Track.h"
#include "model/NameTables.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <utility>
#include <vector>

namespace orlavo
{
namespace
{

using test::AudioFolder;
using test::channelOf;

constexpr double tempo = 120.0; // a beat is half a second

ScoreTime beats (int32_t whole, double fraction = 0.0)
{
    auto t = scoreTimeFromBeats (whole);
    t.fraction = fraction;
    return t;
}

ScoreEvent eventOf (Sample& sample, ScoreTime start, ScoreTime length, ScoreTime fade = {})
{
    return { start, length, &sample, fade };
}

using Channels = std::vector<std::vector<float>>;

std::vector<float> channelOf (const Channels& channels, int channel)
{
    return channels[(size_t) channel];
}

// The channels of a stereo track of the given rate and length, rendered from the events in
// order, without the tail fade.
Channels render (const std::vector<ScoreEvent>& events, double rate, uint64_t length)
{
    Track track;
    track.init (2, rate);
    track.setSize (length);
    EventRenderer renderer;

    for (const auto& event : events)
        renderer.renderEvent (track, event, tempo);

    return { channelOf (track, 0), channelOf (track, 1) };
}

// A 16-bit value that tells the frame it came from: frame + 1, negated on the second channel.
int indexValue (int channel, int frame)
{
    return channel == 0 ? frame + 1 : -(frame + 1);
}

class Rendering : public testing::Test
{
protected:
    AudioFolder folder;
};

TEST_F (Rendering, OneShotLandsOnItsSamplePosition)
{
    auto sample = folder.writeWav ("shot.wav", 44100.0, 2, 1000, indexValue);
    const auto track = render ({ eventOf (sample, beats (4), beats (2)) }, 44100.0, 200000);

    // Bar 1 at 120 beats per minute and 44100 Hz: 4 beats × 22050 samples.
    const int64_t start = 88200;

    for (int c = 0; c < 2; ++c)
    {
        const auto data = channelOf (track, c);
        EXPECT_EQ (data[(size_t) start - 1], 0.0f);
        EXPECT_EQ (data[(size_t) start + 1000], 0.0f);

        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (data[(size_t) (start + i)], (float) indexValue (c, i) / 32768.0f) << "channel " << c << " frame " << i;
    }
}

// At 8000 Hz and 120 beats per minute a beat is 4000 samples. The file holds 4 beats; each
// sample tells its frame, so the track shows which part of the file each pass played.
TEST_F (Rendering, PassesFollowTheLoopPoints)
{
    struct Case
    {
        const char* name;
        int32_t type;
        ScoreTime loopIn, loopOut;
        int fileBeats, eventBeats;
        std::vector<std::pair<int, int>> ranges; // frames of the file, in playing order
    };

    const std::vector<Case> cases {
        { "loop between loop points", loopSample, beats (1), beats (3), 4, 9, { { 0, 12000 }, { 4000, 12000 }, { 4000, 12000 }, { 4000, 12000 } } },
        { "loop to the end of the file", loopSample, beats (1), {}, 4, 9, { { 0, 16000 }, { 4000, 16000 }, { 4000, 12000 } } },
        { "loop with an empty region plays once", loopSample, beats (1), beats (1), 4, 9, { { 0, 4000 } } },
        { "one-shot longer than its file plays once", eventSample, {}, {}, 1, 4, { { 0, 4000 } } },
        { "loop shorter than its event's end is cut", loopSample, {}, {}, 4, 3, { { 0, 12000 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sample = folder.writeWav ("loop.wav", 8000.0, 1, c.fileBeats * 4000, indexValue);
        sample.type = c.type;
        sample.loopIn = c.loopIn;
        sample.loopOut = c.loopOut;

        const int start = 1000;
        const auto track = render ({ eventOf (sample, beats (0, 0.25), beats (c.eventBeats)) }, 8000.0, 60000);
        const auto data = channelOf (track, 0);

        std::vector<float> expected (60000, 0.0f);
        auto at = (size_t) start;

        for (const auto& [from, to] : c.ranges)
            for (int frame = from; frame < to; ++frame)
                expected[at++] = (float) (frame + 1) / 32768.0f;

        ASSERT_EQ (data, expected);
        EXPECT_EQ (channelOf (track, 1), std::vector<float> (60000, 0.0f)) << "a mono file sounds on the first channel only";
    }
}

TEST_F (Rendering, GainScalesAndMuteSilences)
{
    struct Case
    {
        float gain;
        bool mute;
        float factor;
    };

    for (const auto& c : { Case { 0.0f, false, 1.0f }, Case { -6.0f, false, 0.501187f }, Case { 6.0f, false, 1.995262f },
                           Case { 0.0f, true, 0.0f } })
    {
        SCOPED_TRACE (testing::Message() << "gain " << c.gain << (c.mute ? " muted" : ""));
        auto sample = folder.writeWav ("gain.wav", 8000.0, 2, 500, [] (int, int i)
                                       {
                                           return 1000 + i;
                                       });
        sample.gain = c.gain;
        sample.mute = c.mute;

        EXPECT_NEAR (sampleGainFactor (sample), c.factor, 1e-6f);

        const auto track = render ({ eventOf (sample, {}, beats (1)) }, 8000.0, 1000);
        const auto data = channelOf (track, 1);

        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (data[(size_t) i], ((float) (1000 + i) / 32768.0f) * sampleGainFactor (sample)) << i;
    }
}

// 4 beats at 44100 Hz are 88200 samples; a fade of 0.125 beat is 2756 samples, squared.
TEST_F (Rendering, FadeOutIsASquaredRampOverTheEventsEnd)
{
    auto sample = folder.writeWav ("steady.wav", 44100.0, 1, 22050, [] (int, int)
                                   {
                                       return 16384;
                                   });
    sample.type = loopSample;
    const auto fade = beats (0, 0.125);

    const auto track = render ({ eventOf (sample, {}, beats (4), fade) }, 44100.0, 100000);
    const auto data = channelOf (track, 0);
    const int fadeStart = 88200 - 2756;

    EXPECT_EQ (data[(size_t) fadeStart - 1], 0.5f);

    for (int i = 0; i < 2756; ++i)
    {
        const auto g = 1.0 - (double) i / 2756.0;
        ASSERT_NEAR (data[(size_t) (fadeStart + i)], 0.5 * g * g, 1e-6) << i;
    }

    EXPECT_EQ (data[88200], 0.0f);

    // The fade stays at the end of the whole event when the track cuts the event short: the
    // part that reaches the track ends before the fade and plays at full level.
    const auto cut = render ({ eventOf (sample, {}, beats (4), fade) }, 44100.0, 80000);
    EXPECT_EQ (channelOf (cut, 0), std::vector<float> (80000, 0.5f));

    // A fade longer than the event starts at the event's start with the ramp's first values.
    const auto longFade = render ({ eventOf (sample, {}, beats (1), beats (2)) }, 44100.0, 30000);
    const auto longData = channelOf (longFade, 0);
    EXPECT_EQ (longData[0], 0.5f);
    EXPECT_NEAR (longData[22049], 0.5 * std::pow (1.0 - 22049.0 / 44100.0, 2.0), 1e-6);
}

TEST_F (Rendering, TailFadeCoversTheLastTwoBeats)
{
    struct Case
    {
        uint64_t length;
        int fadeLength;
    };

    // At 120 beats per minute and 44100 Hz two beats are 44100 samples; a shorter track fades
    // over its whole length.
    for (const auto& c : { Case { 100000, 44100 }, Case { 10000, 10000 } })
    {
        Track track;
        track.init (2, 44100.0);
        track.setSize (c.length);

        for (int ch = 0; ch < 2; ++ch)
            std::fill (track.getChannel (ch), track.getChannel (ch) + c.length, 1.0f);

        EventRenderer renderer;
        renderer.applyTailFade (track, tempo);

        const auto start = (int) c.length - c.fadeLength;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto data = channelOf (track, ch);

            if (start > 0)
            {
                EXPECT_EQ (data[(size_t) start - 1], 1.0f);
            }

            for (int i = 0; i < c.fadeLength; i += 997)
            {
                const auto g = 1.0 - (double) i / c.fadeLength;
                ASSERT_NEAR (data[(size_t) (start + i)], g * g, 1e-6) << i;
            }

            EXPECT_NEAR (data.back(), 1.0 / ((double) c.fadeLength * c.fadeLength), 1e-9);
        }
    }
}

TEST_F (Rendering, ResamplesToTheTracksRate)
{
    // 0.1 s of a 100 Hz sine at 48000 Hz gives floor (4800 × 44100 / 48000) = 4410 samples.
    const auto amplitude = 16000.0;
    auto sample = folder.writeWav ("sine48.wav", 48000.0, 2, 4800, [&] (int, int i)
                                   {
                                       return (int) std::lround (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 48000.0));
                                   });

    const auto track = render ({ eventOf (sample, {}, beats (1)) }, 44100.0, 10000);
    const auto data = channelOf (track, 0);

    for (int i = 0; i < 4410; ++i)
    {
        const auto want = amplitude / 32768.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / 44100.0);
        ASSERT_NEAR (data[(size_t) i], want, 2e-3) << i;
    }

    EXPECT_NE (data[4409], 0.0f);
    EXPECT_EQ (data[4410], 0.0f);
    EXPECT_EQ (channelOf (track, 1), data);
}

// Past 2^24 frames a read position is a whole, even number of frames: read at four frames a
// step, the last of 2^22 + 1 positions is frame 2^24 exactly, and must read that frame, whatever
// part of the file the renderer chooses to read.
TEST_F (Rendering, ResamplingReadsFramesFarIntoLongFiles)
{
    const int frames = (1 << 24) + 8;
    const auto value = [] (int, int frame)
    {
        return frame % 20000 + 1;
    };
    auto sample = folder.writeWav ("long.wav", 32000.0, 1, frames, value);

    const int length = (1 << 22) + 1;
    Track track;
    track.init (1, 8000.0);
    track.setSize ((uint64_t) length);
    EventRenderer renderer;
    renderer.renderEvent (track, eventOf (sample, {}, beats (1 << 20)), tempo);

    const auto* data = track.getChannel (0);

    for (int i : { 0, 1, 4'000'000, length - 2, length - 1 })
        ASSERT_EQ (data[i], (float) value (0, 4 * i) / 32768.0f) << i;
}

TEST_F (Rendering, SamplesWithoutUsableDataAreSkipped)
{
    auto good = folder.writeWav ("good.wav", 8000.0, 2, 800, indexValue);
    const auto expected = render ({ eventOf (good, beats (1), beats (1)) }, 8000.0, 20000);

    auto missing = good;
    missing.localPath = folder.file ("gone.wav").getFullPathName().toStdString();
    auto noPath = good;
    noPath.localPath.clear();
    auto relative = good;
    relative.localPath = "good.wav";
    auto empty = good;
    empty.length = 0;
    auto noRate = good;
    noRate.fileRate = 0.0;
    auto notAudio = good;
    folder.file ("text.wav").replaceWithText ("not audio");
    notAudio.localPath = folder.file ("text.wav").getFullPathName().toStdString();

    std::vector<ScoreEvent> events;

    for (auto* s : { &missing, &noPath, &relative, &empty, &noRate, &notAudio })
        events.push_back (eventOf (*s, {}, beats (4)));

    events.push_back ({ {}, beats (4), nullptr, {} });
    events.push_back (eventOf (good, beats (1), beats (1)));

    const auto track = render (events, 8000.0, 20000);
    EXPECT_EQ (channelOf (track, 0), channelOf (expected, 0));
    EXPECT_EQ (channelOf (track, 1), channelOf (expected, 1));
}

TEST_F (Rendering, EventsAreCutAtTheEndOfTheTrack)
{
    auto sample = folder.writeWav ("tail.wav", 8000.0, 1, 8000, indexValue);
    sample.type = loopSample;

    // Starts 1000 samples before the end: only those play. One starting past the end adds
    // nothing, and nor do positions far beyond 32 bits of samples.
    auto endless = sample;
    endless.length = std::numeric_limits<uint64_t>::max(); // claims far more frames than the file holds
    std::vector<ScoreEvent> events {
        eventOf (sample, beats (4, 0.75), beats (4)),
        eventOf (sample, beats (6), beats (4)),
        eventOf (sample, { 1 << 30, 0, 0.0 }, { 1 << 30, 0, 0.0 }),
        eventOf (endless, beats (4, 0.75), { 1 << 30, 0, 0.0 }, beats (2)),
    };

    const auto track = render (events, 8000.0, 20000);
    const auto data = channelOf (track, 0);

    for (int i = 0; i < 19000; ++i)
        ASSERT_EQ (data[(size_t) i], 0.0f) << i;

    // The endless sample plays the same frames on top, unfaded: its fade lies far beyond the
    // track, and only the 1000 frames that reach the track are read.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (data[(size_t) 19000 + (size_t) i], 2.0f * (float) (i + 1) / 32768.0f) << i;
}

// The work of a render, in samples added to the track: an event adds at most the part of it
// inside the piece, a one-off event at most its sample, however long either says it is. So a
// project within the limits of its video renders within the work of nine loops over the whole
// piece and each one-off event's sample, whatever its events' lengths.
TEST_F (Rendering, AnEventsWorkIsBoundedByThePieceAndAOneOffsByItsSample)
{
    constexpr double rate = 8000.0;
    constexpr int64_t piece = 80000; // ten seconds, 20 beats of 4000 samples
    constexpr int64_t shotFrames = 1000;

    auto loop = folder.writeWav ("loop.wav", rate, 2, 4000, indexValue);
    loop.type = loopSample;
    auto shot = folder.writeWav ("shot.wav", rate, 2, (int) shotFrames, indexValue);
    const auto millionBars = beats (4000000);

    auto work = [&] (const std::vector<ScoreEvent>& events)
    {
        Track track;
        track.init (2, rate);
        track.setSize ((uint64_t) piece);
        std::vector<const ScoreEvent*> pointers;

        for (const auto& event : events)
            pointers.push_back (&event);

        EventRenderer renderer;
        renderer.renderPiece (track, pointers, tempo);
        return renderer.getMixedSampleCount();
    };

    struct Case
    {
        const char* name;
        std::vector<ScoreEvent> events;
        int64_t samples; // both channels
    };

    const Case cases[] = {
        { "a loop of a million bars", { eventOf (loop, beats (0), millionBars) }, 2 * piece },
        { "the same from the middle", { eventOf (loop, beats (10), millionBars) }, piece },
        { "the same past the end", { eventOf (loop, beats (20), millionBars) }, 0 },
        { "a one-off event of a million bars", { eventOf (shot, beats (0), millionBars) }, 2 * shotFrames },
        { "a thousand copies of it on one beat", std::vector<ScoreEvent> (1000, eventOf (shot, beats (0), millionBars)), 2 * shotFrames },
        { "a thousand copies of the loop", std::vector<ScoreEvent> (1000, eventOf (loop, beats (10), millionBars)), piece },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (work (c.events), c.samples);
    }

    // As much as the limits allow over ten seconds: the 15 sections the editor makes there, of
    // 11 events each, as many loops at once as the limits let sound over the whole piece and the
    // rest one-off events of a million bars.
    const auto limits = projectLimits();
    constexpr size_t sections = 15;
    Project project;
    project.clearSections();

    for (size_t i = 0; i < sections; ++i)
        project.sections.push_back (std::make_unique<TimeMarker>());

    const auto loops = limits.maxSoundingLoops;

    // Each with a fade of its own (far past the piece), so that no two are copies, which would
    // mix as one.
    for (size_t i = 0; i < sections * limits.maxEventsPerSection; ++i)
    {
        const auto fade = beats (1 + (int32_t) i);
        project.score.events.push_back (i < loops ? eventOf (loop, beats (0), millionBars, fade) : eventOf (shot, beats (0), millionBars, fade));
    }

    ASSERT_TRUE (checkProjectLimits (project, limits).wasOk());
    const auto oneOffs = (int64_t) (project.score.events.size() - loops);
    EXPECT_EQ (work (project.score.events), 2 * ((int64_t) loops * piece + oneOffs * shotFrames));

    // One more full loop passes the limits.
    project.score.events.front().sample = &loop;
    project.score.events.back().sample = &loop;
    EXPECT_TRUE (checkProjectLimits (project, limits).failed());
}

// Copies of one event mixed as one, times their number: the same track as adding each in turn,
// within single-precision rounding, and exactly the same where the list holds no copies.
TEST_F (Rendering, CopiesOfAnEventMixAsTheirSumAndTheRestAsBefore)
{
    constexpr double rate = 8000.0;
    constexpr uint64_t length = 40000;
    auto shot = folder.writeWav ("shot.wav", rate, 2, 3000, indexValue);
    auto loop = folder.writeWav ("loop.wav", rate, 2, 4000, [] (int c, int i)
                                 {
                                     return (i * 7919 + c * 13) % 8000 - 4000;
                                 });
    loop.type = loopSample;

    const auto riser = eventOf (shot, beats (2), beats (1), beats (0, 0.5));
    const auto bed = eventOf (loop, beats (0), beats (8));
    const auto other = eventOf (shot, beats (2, 0.25), beats (2));

    struct Case
    {
        const char* name;
        std::vector<ScoreEvent> events;
        bool exact;
    };

    std::vector<ScoreEvent> piled { bed, other };
    piled.insert (piled.begin() + 1, 300, riser);
    piled.insert (piled.end(), 200, bed);

    const Case cases[] = {
        { "no copies", { bed, riser, other }, true },
        { "three hundred faded copies and two hundred loops among others", piled, false },
        { "two copies", { other, other }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto oneByOne = render (c.events, rate, length);

        Track track;
        track.init (2, rate);
        track.setSize (length);
        std::vector<const ScoreEvent*> pointers;

        for (const auto& event : c.events)
            pointers.push_back (&event);

        EventRenderer renderer;
        renderer.renderEvents (track, pointers, tempo);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto expected = channelOf (oneByOne, ch);
            const auto actual = channelOf (track, ch);
            ASSERT_EQ (actual.size(), expected.size());
            const auto peak = std::max (1.0f, *std::max_element (expected.begin(), expected.end(), [] (float a, float b)
                                                                 {
                                                                     return std::abs (a) < std::abs (b);
                                                                 }));

            for (size_t i = 0; i < expected.size(); ++i)
            {
                if (c.exact)
                    ASSERT_EQ (actual[i], expected[i]) << "channel " << ch << " frame " << i;
                else
                    ASSERT_NEAR (actual[i], expected[i], std::abs (peak) * 1.0e-4f) << "channel " << ch << " frame " << i;
            }
        }
    }
}

// One by one, once more with the same renderer, and all at once with files read on worker
// threads: the same track every time, to the bit. No two events are copies of each other, which
// would mix as one (see CopiesOfAnEventMixAsTheirSumAndTheRestAsBefore).
TEST_F (Rendering, RenderingAgainGivesTheSameTrack)
{
    auto loop = folder.writeWav ("a.wav", 44100.0, 2, 30000, [] (int c, int i)
                                 {
                                     return (i * 7919 + c * 13) % 30000 - 15000;
                                 });
    loop.type = loopSample;
    loop.loopIn = beats (0, 0.5);
    auto shot = folder.writeWav ("b.wav", 48000.0, 1, 5000, indexValue);
    auto longShot = folder.writeWav ("c.wav", 22050.0, 2, 90000, indexValue);
    auto missing = shot;
    missing.localPath = folder.file ("gone.wav").getFullPathName().toStdString();

    std::vector<ScoreEvent> events;

    for (int round = 0; round < 4; ++round)
    {
        events.push_back (eventOf (loop, beats (round), beats (9, 0.3), beats (0, 0.125)));
        events.push_back (eventOf (shot, beats (2 + round), beats (1)));
        events.push_back (eventOf (missing, beats (1), beats (4 + round)));
        events.push_back (eventOf (longShot, beats (1), beats (8 + round), beats (0, 0.0625)));
        events.push_back (eventOf (shot, beats (3), beats (1), beats (0, 0.5 - 0.0625 * round)));
    }

    std::vector<const ScoreEvent*> pointers;
    for (const auto& event : events)
        pointers.push_back (&event);
    pointers.push_back (nullptr);

    Track first, second, together;

    for (auto* track : { &first, &second, &together })
    {
        track->init (2, 44100.0);
        track->setSize (250000);
    }

    EventRenderer renderer;

    for (auto* track : { &first, &second })
    {
        for (const auto& event : events)
            renderer.renderEvent (*track, event, tempo);

        renderer.applyTailFade (*track, tempo);
        renderer.releaseBuffers();
    }

    renderer.renderEvents (together, pointers, tempo);
    renderer.applyTailFade (together, tempo);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (channelOf (first, c), channelOf (second, c));
        EXPECT_EQ (channelOf (first, c), channelOf (together, c));
    }

    EXPECT_NE (channelOf (first, 0), std::vector<float> (250000, 0.0f));
}

TEST_F (Rendering, Mp3FilesRenderAsTheirDecoderReadsThem)
{
    folder.writeWav ("tone.wav", 44100.0, 2, 44100, [] (int c, int i)
                     {
                         return (int) std::lround (12000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * i / 44100.0));
                     });
    auto sample = folder.makeMp3 ("tone.wav", "tone.mp3");
    sample.gain = -6.0f;

    // A length that still counts the encoder's gap in, as the framework's own reader gives it.
    sample.length = AudioFolder::framesWithEncoderGap (folder.file ("tone.mp3"));
    ASSERT_GT (sample.length, 44100u);

    const auto decoded = AudioFolder::readAll (folder.file ("tone.mp3"));
    ASSERT_EQ (decoded.size(), 2u);
    ASSERT_EQ (decoded[0].size(), 44100u) << "the sound without the encoder's delay and padding";

    const auto track = render ({ eventOf (sample, beats (1), beats (4)) }, 44100.0, 200000);
    const auto gain = sampleGainFactor (sample);

    for (int c = 0; c < 2; ++c)
    {
        const auto data = channelOf (track, c);

        for (size_t i = 0; i < decoded[(size_t) c].size(); ++i)
            ASSERT_EQ (data[22050 + i], decoded[(size_t) c][i] * gain) << "channel " << c << " frame " << i;

        // The padding that the sample's length still counts in stays silent.
        for (size_t i = 22050 + decoded[(size_t) c].size(); i < 22050 + sample.length; ++i)
            ASSERT_EQ (data[i], 0.0f) << "channel " << c << " frame " << i;
    }
}

// An MP3 keeps its encoder's delay and padding in the file; the engine leaves them out, so an
// MP3 sounds where its WAV twin does: a one-shot from its first frame, and a loop that runs to
// the end of the file repeats with the WAV's period, pass after pass: with the sample's length
// as the asset store records it, and with one that still counts the encoder's gap in.
TEST_F (Rendering, Mp3SoundsWhereItsWavTwinDoesAfterTenLoopPasses)
{
    // One beat at 44100 Hz: two notes with sharp onsets, so that any shift shows.
    constexpr int beatFrames = 22050;
    const auto note = [] (int i, int from, int to, double frequency)
    {
        if (i < from || i >= to)
            return 0.0;

        const auto envelope = std::min ({ 1.0, (i - from) / 64.0, (to - i) / 256.0 });
        return envelope * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (i - from) / 44100.0);
    };

    auto wav = folder.writeWav ("bar.wav", 44100.0, 2, beatFrames, [&] (int c, int i)
                                {
                                    const auto v = note (i, 0, 9000, 440.0 + 110.0 * c) + note (i, 11025, 20000, 660.0);
                                    return (int) std::lround (12000.0 * v);
                                });
    auto mp3 = folder.makeMp3 ("bar.wav", "bar.mp3");
    ASSERT_EQ (mp3.length, wav.length) << "the frames of the sound alone";
    const auto withGap = AudioFolder::framesWithEncoderGap (folder.file ("bar.mp3"));
    ASSERT_GT (withGap, wav.length) << "the framework's reader counts the encoder's gap in";

    constexpr int passes = 11;
    constexpr uint64_t length = (uint64_t) beatFrames * (passes + 2);

    for (auto [kind, mp3Length] : { std::pair (eventSample, mp3.length), std::pair (loopSample, mp3.length),
                                    std::pair (eventSample, withGap), std::pair (loopSample, withGap) })
    {
        SCOPED_TRACE (kind == loopSample ? "a loop to the end of the file" : "a one-shot");
        SCOPED_TRACE (mp3Length == withGap ? "the length counts the gap in" : "the sound's length");
        wav.type = mp3.type = kind;
        mp3.length = mp3Length;

        const auto fromWav = render ({ eventOf (wav, beats (1), beats (passes)) }, 44100.0, length);
        const auto fromMp3 = render ({ eventOf (mp3, beats (1), beats (passes)) }, 44100.0, length);
        const auto sounding = kind == loopSample ? passes : 1;

        for (int pass = 0; pass < passes + 1; ++pass)
        {
            SCOPED_TRACE ("beat " + std::to_string (pass + 1));
            const auto from = (size_t) (beatFrames * (pass + 1));

            for (int c = 0; c < 2; ++c)
            {
                double largest = 0.0, loudest = 0.0;

                for (size_t i = from; i < from + beatFrames; ++i)
                {
                    largest = std::max (largest, (double) std::abs (fromMp3[(size_t) c][i] - fromWav[(size_t) c][i]));
                    loudest = std::max (loudest, (double) std::abs (fromWav[(size_t) c][i]));
                }

                // The codec's error on these notes is about 0.011 in every pass; a shift by a
                // single frame would already leave 0.035 (0.37 × 2π × 660 / 44100), and the
                // encoder's delay of about a thousand frames a third of full scale.
                EXPECT_LT (largest, 0.025) << "channel " << c;
                EXPECT_EQ (loudest > 0.3, pass < sounding) << "channel " << c;
            }
        }
    }
}

} // namespace
} // namespace orlavo

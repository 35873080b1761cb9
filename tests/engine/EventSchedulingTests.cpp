/*
 * Tests for the event scheduler, fed with hand-built samples and with the fixtures' sample store.
 * They check where scheduleSample places one sample in a section, how scheduleParts orders and
 * times the events of several parts, and how the Arranger's cursor walks the events it schedules.
 * transientCut is compared on random inputs with a slow reference that lists every point. A
 * randomized run also checks that scheduled projects stay within the project limits.
 */
#include "ArrangementFixtures.h"

#include "engine/Arranger.h"
#include "engine/EventScheduling.h"
#include "engine/PartContent.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

namespace orlavo
{
namespace
{

using test::marker;
using test::SampleStore;
using test::ScriptedRand;

// Builds a Sample from the fields the scheduler reads. The sub-type goes into loopSubType for a
// loop and into eventSubType for any other type, so each row only sets the field its type uses.
Sample sampleOf (int32_t type, int32_t subType, uint64_t frames, double rate, std::vector<int64_t> transients = {}, ScoreTime riserPoint = {})
{
    Sample s;
    s.type = type;
    (type == loopSample ? s.loopSubType : s.eventSubType) = subType;
    s.length = frames;
    s.fileRate = rate;
    s.transients = std::move (transients);
    s.riserPoint = riserPoint;
    return s;
}

// Expected placement of one event. start and lengthBeats are whole beats counted as bar * 4 +
// beat. lengthFraction is the fractional part of the length, and fade is the fraction of the
// fade-out time.
struct Expected
{
    int32_t start;
    int32_t lengthBeats;
    double lengthFraction;
    double fade;
};

TEST (EventScheduling, OneEventPerSample)
{
    // One scheduling case. script holds the values ScriptedRand hands out, and draws is how many
    // the scheduler must take. An empty expected means scheduleSample must return no event.
    struct Row
    {
        const char* what;
        Sample sample;
        int32_t from, to; // the section, in beats
        double tempo;
        std::deque<int> script;
        std::optional<Expected> expected;
        int draws;
    };

    // At 120 beats per minute a beat lasts 0.5 s: 100 frames at 100 Hz are 2 beats.
    const ScoreTime twoBeats { 0, 2, 0.0 };
    // Worked example for the first row: 100 frames at 100 Hz is 1 s, which is 2 beats at 120 bpm.
    // The riser must end at beat 16, so it starts at 14. In the phrase rows the expected start is
    // the scripted value modulo 7, offset by the section's start. In the negative-span row the
    // expected length is -8 beats.
    const std::vector<Row> rows {
        { "riser ends on the next section", sampleOf (eventSample, riserEvent, 100, 100), 8, 16, 120, {}, Expected { 14, 2, 0, 0 }, 0 },
        { "fill ends on the next section", sampleOf (eventSample, fillEvent, 100, 100), 8, 16, 120, {}, Expected { 14, 2, 0, 0 }, 0 },
        { "riser longer than the time before the next section", sampleOf (eventSample, riserEvent, 300, 100), 0, 4, 120, {}, std::nullopt, 0 },
        { "riser point of a loop lands on the next section", sampleOf (loopSample, chordsTrack, 100, 100, {}, twoBeats), 16, 32, 120, {}, Expected { 30, 16, 0, 0 }, 0 },
        { "riser point of an event lands on the next section", sampleOf (eventSample, crashEvent, 100, 100, {}, twoBeats), 16, 32, 120, {}, Expected { 30, 2, 0, 0 }, 0 },
        { "riser point deeper than the next section lies", sampleOf (loopSample, chordsTrack, 100, 100, {}, ScoreTime { 2, 0, 0 }), 0, 4, 120, {}, std::nullopt, 0 },
        { "phrase at a random beat", sampleOf (eventSample, phraseEvent, 100, 100), 0, 8, 120, { 12 }, Expected { 12 % 7, 2, 0, 0 }, 1 },
        { "phrase in a later section", sampleOf (eventSample, phraseEvent, 100, 100), 8, 16, 120, { 3 }, Expected { 8 + 3 % 7, 2, 0, 0 }, 1 },
        { "phrase that fills its section", sampleOf (eventSample, phraseEvent, 100, 100), 0, 2, 120, {}, Expected { 0, 2, 0, 0 }, 0 },
        { "phrase longer than its section", sampleOf (eventSample, phraseEvent, 200, 100), 4, 6, 120, {}, Expected { 4, 4, 0, 0 }, 0 },
        { "crash plays once from the start", sampleOf (eventSample, crashEvent, 100, 100), 4, 12, 120, {}, Expected { 4, 2, 0, 0 }, 0 },
        { "loop spans its section", sampleOf (loopSample, chordsTrack, 100, 100), 4, 12, 120, {}, Expected { 4, 8, 0, 0 }, 0 },
        { "drums of one bar over four bars", sampleOf (loopSample, drumsTrack, 200, 100, { 0, 50, 100, 150 }), 0, 16, 120, {}, Expected { 0, 16, 0, 0 }, 0 },
        { "loop cut near the span's end", sampleOf (loopSample, chordsTrack, 150, 100, { 0, 75 }), 0, 4, 120, {}, Expected { 0, 4, 0, 0.125 }, 0 },
        { "drums cut near the span's end", sampleOf (loopSample, drumsTrack, 150, 100, { 0, 75 }), 0, 4, 120, {}, Expected { 0, 4, 0, 0.0625 }, 0 },
        { "melody cut at the transient before", sampleOf (loopSample, melodyTrack, 150, 100, { 0, 75 }), 0, 4, 120, {}, Expected { 0, 3, 0, 0.125 }, 0 },
        { "a transient below 0 counts as 0", sampleOf (loopSample, melodyTrack, 150, 100, { -100, 75 }), 0, 4, 120, {}, Expected { 0, 3, 0, 0.125 }, 0 },
        { "an event keeps its length and the fade", sampleOf (eventSample, crashEvent, 150, 100, { 0, 75 }), 0, 4, 120, {}, Expected { 0, 3, 0, 0.125 }, 0 },
        { "fewer than 2 transients", sampleOf (loopSample, chordsTrack, 150, 100, { 75 }), 0, 4, 120, {}, Expected { 0, 4, 0, 0 }, 0 },
        { "no pair within the span keeps its frames", sampleOf (loopSample, chordsTrack, 150, 100, { 1000, 2000 }), 0, 4, 90, {}, Expected { 0, 4, 2.0 / 66.0, 0 }, 0 },
        { "an hour over a file of 11 frames", sampleOf (loopSample, chordsTrack, 11, 44100, { 0, 3 }), 0, 7200, 120, {}, Expected { 0, 7200, 0, 0.125 }, 0 },
        { "negative span: negative length, no cut", sampleOf (loopSample, chordsTrack, 150, 100, { 0, 75 }), 16, 8, 120, {}, Expected { 16, -8, 0, 0 }, 0 },
        { "file of length 0", sampleOf (eventSample, phraseEvent, 0, 100), 0, 8, 120, {}, std::nullopt, 0 },
        { "file rate 0", sampleOf (eventSample, phraseEvent, 100, 0), 0, 8, 120, {}, std::nullopt, 0 },
        { "file rate not a number", sampleOf (loopSample, chordsTrack, 100, std::nan ("")), 0, 8, 120, {}, std::nullopt, 0 },
        { "under one frame per beat", sampleOf (loopSample, chordsTrack, 2, 1.5, { 0, 1 }), 0, 4, 120, {}, Expected { 0, 4, 0, 0 }, 0 },
    };

    // Each row is copied, so the scheduled event must point at this copy's sample and not at the
    // one in rows.
    for (auto row : rows)
    {
        SCOPED_TRACE (row.what);
        ScriptedRand rand (row.script);
        // The tempo reaches the scheduler as the length of one beat in seconds: 60 / 120 = 0.5.
        const auto event = scheduleSample (row.sample, scoreTimeFromBeats (row.from), scoreTimeFromBeats (row.to), 60.0 / row.tempo);
        // Only rows whose placement is random expect a draw; a fixed placement must take none.
        EXPECT_EQ (rand.draws, row.draws);
        ASSERT_EQ (event.has_value(), row.expected.has_value());

        if (! event)
            continue;

        EXPECT_EQ (event->sample, &row.sample);
        // Counting four beats to the bar turns bar and beat back into beats for comparison.
        EXPECT_EQ (event->start.bar * 4 + event->start.beat, row.expected->start);
        EXPECT_EQ (event->start.fraction, 0.0);
        EXPECT_EQ (event->length.bar * 4 + event->length.beat, row.expected->lengthBeats);
        // Even a negative length keeps beat non-negative, so -8 beats must come out as bar -2,
        // beat 0.
        EXPECT_GE (event->length.beat, 0);
        EXPECT_NEAR (event->length.fraction, row.expected->lengthFraction, 1e-12);
        EXPECT_EQ (event->fadeOutTime.bar, 0);
        EXPECT_EQ (event->fadeOutTime.beat, 0);
        // The fade is compared exactly, not within a tolerance.
        EXPECT_EQ (event->fadeOutTime.fraction, row.expected->fade);
    }
}

// The piece's length is the duration rounded to whole beats at 120 bpm. 10 s is 20 beats, or bar
// 5; 10.26 s is 20.52 beats, rounding to 21, which is bar 5, beat 1; 10.24 s is 20.48 beats,
// rounding to 20. A duration of 0 gives a length of 0.
TEST (EventScheduling, ThePieceEndsAtTheDurationInWholeBeats)
{
    SampleStore store;
    auto* loop = store.loop (chordsTrack);

    for (auto [seconds, bar, beat] : { std::tuple { 10.0, 5, 0 }, std::tuple { 10.26, 5, 1 }, std::tuple { 10.24, 5, 0 }, std::tuple { 0.0, 0, 0 } })
    {
        std::vector<ScorePart> parts { makeScorePart (marker (buildUpType, 0)) };
        parts[0].loopList = { loop };
        const auto events = scheduleParts (parts, 120.0, seconds);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].length.bar, bar) << seconds;
        EXPECT_EQ (events[0].length.beat, beat) << seconds;
    }
}

// Within each part, the loops come in list order, then the events, then the theme. The loop of
// length 0 yields no event. The theme only appears for a marker whose flag is set and which has a
// theme, so part 1 skips its theme and part 2 has none to add.
TEST (EventScheduling, PartByPartLoopsEventsThenTheTheme)
{
    SampleStore store;
    auto* loopA = store.loop (chordsTrack, { "a" });
    auto* loopB = store.loop (drumsTrack, { "b" });
    auto* crash = store.event (crashEvent);
    auto* theme = store.loop (melodyTrack, { "brand" });
    auto* riser = store.event (riserEvent);
    auto* silent = store.add ([]
                              {
                                  Sample s;
                                  s.type = loopSample;
                                  s.length = 0;
                                  s.fileRate = 44100;
                                  return s;
                              }());

    std::vector<ScorePart> parts { makeScorePart (marker (startType, 0, true)), makeScorePart (marker (buildUpType, 8, false)),
                                   makeScorePart (marker (buildDownType, 16, true)) };
    parts[0].theme = theme;
    parts[0].eventList = { riser };
    parts[0].loopList = { loopA, silent, loopB };
    parts[1].theme = theme; // the section does not use it
    parts[1].loopList = { loopB };
    parts[1].eventList = { crash };
    parts[2].loopList = { loopA }; // uses the theme but has none

    // A duration of 12 s at 120 bpm is 24 beats, so the last part runs from beat 16 to beat 24.
    const auto events = scheduleParts (parts, 120.0, 12.0);
    std::vector<Sample*> order;
    for (auto& e : events)
        order.push_back (e.sample);

    EXPECT_EQ (order, (std::vector<Sample*> { loopA, loopB, riser, theme, loopB, crash, loopA }));
    EXPECT_EQ (totalBeats (events[2].start), 6.0) << "the riser ends on the next section";
    EXPECT_EQ (totalBeats (events[6].length), 8.0) << "the last section ends at 24 beats";

    // Tempos that are zero, negative, NaN or infinite schedule nothing.
    for (auto tempo : { 0.0, -120.0, std::nan (""), std::numeric_limits<double>::infinity() })
        EXPECT_TRUE (scheduleParts (parts, tempo, 12.0).empty()) << tempo;
}

// Before scheduling, nextEvent hands out the score's events in order from index 0 and moves the
// cursor on by one each time. scheduleEvents replaces the events, one per loop here, and resets
// the cursor to 0. Past the last event, nextEvent returns nullptr and the cursor stays at the
// event count. An arranger with tempo 0 empties the score's events.
TEST (EventScheduling, TheCursorReadsTheEventsOnce)
{
    SampleStore store;
    Score score;
    score.parts = { makeScorePart (marker (buildUpType, 0)) };
    score.parts[0].loopList = { store.loop (chordsTrack, { "a" }), store.loop (drumsTrack, { "b" }) };

    // A score read from a file is read from its first event without a schedule.
    score.events = { ScoreEvent {}, ScoreEvent {}, ScoreEvent {} };
    Arranger arranger (120.0, 8.0, &score);
    EXPECT_EQ (arranger.nextEvent(), &score.events[0]);
    EXPECT_EQ (arranger.getCursor(), 1);

    arranger.scheduleEvents();
    ASSERT_EQ (score.events.size(), 2u);
    EXPECT_EQ (arranger.getCursor(), 0);
    EXPECT_EQ (arranger.nextEvent(), &score.events[0]);
    EXPECT_EQ (arranger.nextEvent(), &score.events[1]);
    EXPECT_EQ (arranger.nextEvent(), nullptr);
    EXPECT_EQ (arranger.nextEvent(), nullptr);
    EXPECT_EQ (arranger.getCursor(), 2);

    Arranger noTempo (0.0, 8.0, &score);
    noTempo.scheduleEvents();
    EXPECT_TRUE (score.events.empty());
    EXPECT_EQ (noTempo.nextEvent(), nullptr);
}

// The cut as the walk over an explicit list of points, for comparison.
std::optional<TransientCut> cutByWalkingEveryPoint (int64_t span, uint64_t length, const std::vector<int64_t>& transients, float f)
{
    // There is no cut for a span that is not positive, for fewer than two transients, or for a
    // span that is a whole number of file lengths.
    if (span <= 0 || transients.size() < 2 || static_cast<uint64_t> (span) % length == 0)
        return std::nullopt;

    const auto p = static_cast<uint64_t> (span);
    const auto reps = p / length;
    // Points are each transient's offset within every repetition 0..reps, with negative offsets
    // counted as 0, plus the end of the repetition after the last. Example: span 200, length 150
    // and transients {0, 75} give the points 0, 75, 150, 225 and 300.
    std::vector<uint64_t> points;
    for (uint64_t r = 0; r <= reps; ++r)
        for (auto t : transients)
            points.push_back (r * length + static_cast<uint64_t> (std::max<int64_t> (t, 0)));
    points.push_back ((reps + 1) * length);

    // Walks adjacent pairs from the last one backwards and cuts at the later point of the first
    // pair whose point at fraction f lies within the span. With f = 0.6 in the example above, pair
    // (225, 300) gives 270, which is past 200, and pair (150, 225) gives 195, so the cut falls at
    // 225. The arithmetic is in float, and the results are compared exactly, so transientCut must
    // round the same way.
    for (size_t k = points.size() - 1; k >= 1; --k)
    {
        const auto a = static_cast<float> (points[k - 1]);
        const auto b = static_cast<float> (points[k]);
        const float x = a + (b - a) * f;
        if (static_cast<uint64_t> (x) <= p)
            return TransientCut { points[k], true };
    }

    // When no pair qualifies, for example because every transient lies past the span, the whole
    // span is kept and it is not at a transient.
    return TransientCut { p, false };
}

TEST (TransientCut, AgreesWithTheWalkOverEveryPoint)
{
    // A fixed seed makes each failing "case i" reproducible.
    std::mt19937 random (20261214);
    auto between = [&random] (int64_t lo, int64_t hi)
    {
        return std::uniform_int_distribution<int64_t> (lo, hi) (random);
    };

    for (int i = 0; i < 20000; ++i)
    {
        const auto length = static_cast<uint64_t> (between (1, 300));
        const auto span = between (-50, 4000);
        std::vector<int64_t> transients (static_cast<size_t> (between (0, 6)));
        const auto sorted = between (0, 1) == 0;
        for (auto& t : transients)
            t = between (0, 9) == 0 ? between (-50, 1500) : between (0, static_cast<int64_t> (length) - 1);
        if (sorted)
            std::sort (transients.begin(), transients.end());
        // The two fractions are exercised in roughly equal numbers of cases.
        const auto f = between (0, 1) == 0 ? 0.6f : 0.95f;

        const auto expected = cutByWalkingEveryPoint (span, length, transients, f);
        const auto actual = transientCut (span, length, transients, f);

        ASSERT_EQ (actual.has_value(), expected.has_value()) << "case " << i;
        if (expected)
        {
            ASSERT_EQ (actual->frames, expected->frames) << "case " << i << ", span " << span << ", length " << length;
            ASSERT_EQ (actual->atTransient, expected->atTransient) << "case " << i;
        }
    }
}

TEST (TransientCut, BuildsNoPointsForALongSpan)
{
    // Two billion frames over a file of 3 frames with transients far beyond it: a list of every
    // point would hold over two billion entries, and no pair qualifies.
    const auto span = std::numeric_limits<int32_t>::max();
    // About 716 million repetitions of three transients would make a list of over two billion
    // points. No pair's point falls within the span, so the answer is the whole span and not a
    // transient.
    const auto cut = transientCut (span, 3, { 1'000'000'000'000, 2'000'000'000'000, 5 }, 0.6f);
    ASSERT_TRUE (cut.has_value());
    EXPECT_EQ (cut->frames, static_cast<uint64_t> (span));
    EXPECT_FALSE (cut->atTransient);
}

// Sections as the editor lays them out over a piece of `end` beats: five spread evenly, then
// split in halves (every split leaves at least 2 beats on each side). A chain splits the half it
// made last, again and again, as "+" pressed just after a section's start does: sections of a
// half, a quarter, an eighth... of the one before.
std::vector<int32_t> splitLayout (int32_t end, bool chain, int splits, std::mt19937& random)
{
    // The five evenly spread starts use integer division first. An end of 240 gives 0, 48, 96, 144
    // and 192.
    std::vector<int32_t> starts;

    for (int32_t i = 0; i < 5; ++i)
        starts.push_back (end / 5 * i);

    // Index 4 is the last of the five sections, so a chain starts by halving the final section.
    size_t newest = 4;

    for (int i = 0; i < splits; ++i)
    {
        const auto index = chain ? newest : std::uniform_int_distribution<size_t> (0, starts.size() - 1) (random);
        const auto next = index + 1 < starts.size() ? starts[index + 1] : end;
        const auto middle = starts[index] + (next - starts[index]) / 2;

        // A split that would leave under 2 beats on either side is skipped. In a chain, newest
        // then stays put, so every later split is skipped as well and the chain stops growing.
        if (next - middle < 2 || middle - starts[index] < 2)
            continue;

        starts.insert (starts.begin() + static_cast<std::ptrdiff_t> (index) + 1, middle);
        newest = index + 1;
    }

    return starts;
}

// The whole beats of the longest video the player takes on a device of that rate, at the
// fastest tempo the catalogue reader takes.
int32_t beatsOfLongestVideo (double deviceRate)
{
    return static_cast<int32_t> (totalBeats (scoreTimeFromSeconds (ProjectLimits::fastestTempo, longestScorableVideoSeconds (deviceRate))));
}

// Whatever the scheduler makes of sections the editor lays out, with the most loops a section
// takes and riser points the catalogue may give them (short, long, negative, far past the
// piece, or each placed so that every section's loops sound at one moment), over files of
// ordinary rates and odd ones, at any tempo the reader takes and over any video the player
// takes on a device of any rate, is within the project limits.
TEST (EventScheduling, WhatTheSchedulerMakesIsWithinTheProjectLimits)
{
    const auto limits = projectLimits();
    // The longest piece's beats serve as the end of two layouts.
    const auto longest = static_cast<int32_t> (limits.longestPieceBeats);
    std::mt19937 random (7);

    struct Layout
    {
        const char* name;
        double tempo;
        int32_t end;
        bool chain;
        int splits;
        bool risersMeetAtOneMoment;
    };

    const Layout layouts[] = {
        { "halved again and again over 120 s", 120.0, 240, true, 40, false },
        { "split anywhere over 120 s", 96.0, 192, false, 200, false },
        { "halved again and again over the longest piece", 240.0, longest, true, 40, false },
        { "split anywhere over the longest piece", 240.0, longest, false, 3000, false },
        { "every section's loops meeting at one moment", 133.0, 2000, false, 2000, true },
        { "halved again and again over the longest video the player takes on a 1 Hz device", ProjectLimits::fastestTempo, beatsOfLongestVideo (1.0), true, 40, false },
        { "halved again and again over the longest video the player takes on an 8,000 Hz device", ProjectLimits::fastestTempo, beatsOfLongestVideo (8000.0), true, 40, false },
        { "split anywhere over the longest video the player takes on a 22,050 Hz device", ProjectLimits::fastestTempo, beatsOfLongestVideo (22050.0), false, 3000, false },
        { "halved again and again over the longest video the player takes on a 96,000 Hz device", ProjectLimits::fastestTempo, beatsOfLongestVideo (96000.0), true, 40, false },
    };

    const std::vector<ScoreTime> risers { {}, { 0, 2, 0.0 }, { 1, 0, 0.0 }, { 4, 0, 0.0 }, { 0, -3, 0.0 }, { 100000, 0, 0.0 } };
    const double rates[] = { 44100.0, 48000.0, 22050.0, 3.0, 1.5 };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        const auto starts = splitLayout (layout.end, layout.chain, layout.splits, random);
        std::vector<std::unique_ptr<Sample>> samples;
        std::vector<ScorePart> parts;

        for (size_t i = 0; i < starts.size(); ++i)
        {
            ScorePart part;
            part.marker = test::marker (buildUpType, starts[i], true);
            const auto next = i + 1 < starts.size() ? starts[i + 1] : layout.end;

            // The loop runs maxLoopsPerPart + 1 times. The first maxLoopsPerPart samples fill
            // loopList, and the last becomes the part's theme. The sample at k = 0 is a melody
            // loop and the others are drums.
            for (size_t k = 0; k <= limits.maxLoopsPerPart; ++k)
            {
                const auto rate = rates[random() % std::size (rates)];
                // Frames range from 1 to the integer part of 8 × rate + 1. At 1.5 Hz that is 1 to
                // 13.
                const auto frames = 1 + random() % static_cast<uint32_t> (rate * 8.0 + 1.0);
                // Three transients, at the start, a third and a half of the file, give every loop
                // pairs to cut at.
                std::vector<int64_t> transients { 0, static_cast<int64_t> (frames / 3), static_cast<int64_t> (frames / 2) };
                auto riser = risers[random() % risers.size()];

                // The moment every loop sounds at: beat 1000.
                if (layout.risersMeetAtOneMoment)
                    riser = scoreTimeFromBeats (next - 1000 == 0 ? 1 : next - 1000);

                samples.push_back (std::make_unique<Sample> (sampleOf (loopSample, k == 0 ? melodyTrack : drumsTrack, frames, rate, transients, riser)));
                if (k < limits.maxLoopsPerPart)
                    part.loopList.push_back (samples.back().get());
                else
                    part.theme = samples.back().get();
            }

            parts.push_back (part);
        }

        Project project;
        // The default sections are cleared so that the project holds only the sections mirrored
        // from the parts' markers.
        project.clearSections();

        for (const auto& part : parts)
            project.sections.push_back (std::make_unique<TimeMarker> (part.marker));

        // The duration is the layout's end converted to seconds at the layout's own tempo.
        project.score.events = scheduleParts (parts, layout.tempo, toSeconds (scoreTimeFromBeats (layout.end), layout.tempo));
        ASSERT_FALSE (project.score.events.empty());
        // The section and event counts are printed only when the check fails.
        EXPECT_TRUE (checkProjectLimits (project, limits).wasOk()) << project.sections.size() << " sections, " << project.score.events.size() << " events";
    }
}

} // namespace
} // namespace orlavo

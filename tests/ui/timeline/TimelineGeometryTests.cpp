#include "ui/timeline/TimelineGeometry.h"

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

constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

TEST (TimelineGeometry, UsableTimingNeedsAFinitePositiveTempoAndDuration)
{
    const struct
    {
        double tempo, duration;
        bool usable;
    } cases[] = {
        { 120.0, 40.0, true },
        { 0.0, 40.0, false },
        { -120.0, 40.0, false },
        { 120.0, 0.0, false },
        { 120.0, -1.0, false },
        { nan, 40.0, false },
        { 120.0, nan, false },
        { infinity, 40.0, false },
        { 120.0, infinity, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tempo " << c.tempo << ", duration " << c.duration);
        EXPECT_EQ (hasUsableTiming (c.tempo, c.duration), c.usable);

        // Without usable timing every section sits at 0 and every position means beat 0.
        const auto position = positionOfSectionStart ({ 5, 2, 0.0 }, c.tempo, c.duration);
        EXPECT_TRUE (std::isfinite (position));
        if (! c.usable)
        {
            EXPECT_EQ (position, 0.0f);
            EXPECT_EQ (wholeBeatStartAt (0.5f, c.tempo, c.duration), ScoreTime {});
        }
    }
}

TEST (TimelineGeometry, SectionStartsAndPositionsConvertThroughWholeBeats)
{
    // 40 s at 120 BPM: 80 beats of 0.5 s.
    EXPECT_FLOAT_EQ (positionOfSectionStart ({ 5, 0, 0.0 }, 120.0, 40.0), 0.25f);
    EXPECT_FLOAT_EQ (positionOfSectionStart ({ 0, 2, 0.5 }, 120.0, 40.0), 2.5f / 80.0f);

    const struct
    {
        float position;
        ScoreTime start;
    } cases[] = {
        { 0.0f, { 0, 0, 0.0 } },
        { 0.25f, { 5, 0, 0.0 } },
        { 0.75f, { 15, 0, 0.0 } },
        { 0.0125f * 2.5f, { 0, 3, 0.0 } }, // 2.5 beats: halves away from zero
        { 0.0125f * 6.4f, { 1, 2, 0.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_EQ (wholeBeatStartAt (c.position, 120.0, 40.0), c.start);
    }
}

TEST (TimelineGeometry, AReleasedSectionStartsOnTheBeatAtOrBeforeItAndBeforeTheEnd)
{
    const struct
    {
        const char* what;
        float position;
        double duration; // seconds at 120 BPM
        double beats;
    } cases[] = {
        { "on a beat", 0.25f, 40.0, 20.0 },
        { "on a beat after a swap's arithmetic", 1.0f - (0.5f - 0.25f), 40.0, 60.0 },
        { "on a beat a little below it", std::nextafter (0.75f, 0.0f), 40.0, 60.0 },
        // 3.25 s are 6.5 beats: a 2-beat section swapped to the end starts at beat 4.5, and keeps
        // its 2 beats (and the half) from beat 4.
        { "half a beat after one", 4.5f / 6.5f, 3.25, 4.0 },
        { "the start of a 2-beat section at the end", 1.0f - 2.0f / 6.5f, 3.25, 4.0 },
        // A section of no length at the end of the video moves to the last beat before it.
        { "the end, 6.5 beats", 1.0f, 3.25, 6.0 },
        { "the end, 6 beats", 1.0f, 3.0, 5.0 },
        { "past the end", 1.5f, 3.0, 5.0 },
        { "before the start", -0.5f, 3.0, 0.0 },
        { "a video shorter than a beat", 1.0f, 0.4, 0.0 },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 3.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto start = releasedSectionStartAt (c.position, 120.0, c.duration);
        EXPECT_EQ (totalBeats (start), c.beats);
        EXPECT_EQ (start, scoreTimeFromBeats (static_cast<int32_t> (c.beats)));
    }

    EXPECT_EQ (releasedSectionStartAt (0.5f, 0.0, 40.0), ScoreTime {});
    EXPECT_EQ (releasedSectionStartAt (0.5f, 120.0, nan), ScoreTime {});
}

TEST (TimelineGeometry, SectionViewsSpanFromTheCeilingOfTheirStartToTheFloorOfTheNext)
{
    const struct
    {
        float position, next;
        int x, width;
    } cases[] = {
        { 0.0f, 0.3f, 0, 300 },
        { 0.3f, 0.6f, 300, 300 },
        { 0.6f, 1.0f, 600, 400 },
        { 0.0f, 0.3333f, 0, 333 },
        { 0.3333f, 0.6f, 334, 266 },
        // Views at the same position (the default project's five at 0), even between pixels.
        { 0.0f, 0.0f, 0, 0 },
        { 0.3333f, 0.3333f, 334, 0 },
        // Starts far outside the video: the ends saturate and the width is what lies between them,
        // up to the largest int.
        { -1.0e7f, 0.5f, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() },
        { -1.0e7f, 1.0e7f, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() },
        { 0.5f, 1.0e7f, 500, std::numeric_limits<int>::max() - 500 },
        { 1.0e7f, -1.0e7f, std::numeric_limits<int>::max(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.position << " to " << c.next);
        const auto span = sectionViewSpan (1000, c.position, c.next);
        EXPECT_EQ (span.x, c.x);
        EXPECT_EQ (span.width, c.width);
    }
}

TEST (TimelineGeometry, ARowOfSectionViewsGivesEveryViewTheMinimumWidthTakenFromItsNeighbours)
{
    using Spans = std::vector<std::pair<int, int>>;

    const struct
    {
        const char* what;
        std::vector<float> positions;
        Spans spans; // x and width of each view
    } cases[] = {
        { "room for all: the single spans", { 0.0f, 0.3f, 0.6f }, { { 0, 300 }, { 300, 300 }, { 600, 400 } } },
        { "between pixels", { 0.0f, 0.3333f, 0.6f }, { { 0, 333 }, { 334, 266 }, { 600, 400 } } },
        { "five at the start", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { { 0, 30 }, { 30, 30 }, { 60, 30 }, { 90, 30 }, { 120, 880 } } },
        { "a short one takes room from the next", { 0.0f, 0.5f, 0.51f, 0.8f }, { { 0, 500 }, { 500, 30 }, { 530, 270 }, { 800, 200 } } },
        { "two at the end take room from the one before", { 0.0f, 1.0f, 1.0f }, { { 0, 940 }, { 940, 30 }, { 970, 30 } } },
        { "past the end", { 0.0f, 1.5f }, { { 0, 970 }, { 970, 30 } } },
        { "none", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Spans spans;

        for (const auto& span : sectionViewSpans (1000, c.positions, minimumSectionViewWidth))
            spans.emplace_back (span.x, span.width);

        EXPECT_EQ (spans, c.spans);
    }

    // More views than fit at the minimum share the strip evenly where they stack; a strip of no
    // width gives every view none.
    const auto crowded = sectionViewSpans (1000, std::vector<float> (55, 0.0f), minimumSectionViewWidth);
    ASSERT_EQ (crowded.size(), 55u);

    for (size_t i = 0; i < crowded.size(); ++i)
    {
        EXPECT_EQ (crowded[i].x, static_cast<int> (i) * 18) << i;
        EXPECT_GE (crowded[i].width, 18) << i;
    }

    for (const auto& span : sectionViewSpans (0, { 0.0f, 0.5f }, minimumSectionViewWidth))
        EXPECT_EQ (span.width, 0);
}

// 40 s at 120 BPM: a beat is 0.5 s, that is 1/80 of the strip.
constexpr double tempo = 120.0;
constexpr double duration = 40.0;

float atBeat (double beats)
{
    return static_cast<float> (beats / 80.0);
}

TEST (TimelineGeometry, EdgesSnapToWholeBeatsKeepingTwoBeatsToEachNeighbour)
{
    const std::optional<float> none;

    const struct
    {
        const char* what;
        float pointer;
        std::optional<float> previous, next;
        int beats;
    } cases[] = {
        { "pointer on a beat", 0.25f, atBeat (8), atBeat (40), 20 },
        { "pointer between beats", atBeat (20.4), atBeat (8), atBeat (40), 20 },
        { "pointer at 0 with the previous start at beat 8", 0.0f, atBeat (8), atBeat (40), 10 },
        { "within a beat of the next start", atBeat (39.2), atBeat (8), atBeat (40), 38 },
        { "on the next start", atBeat (40), atBeat (8), atBeat (40), 38 },
        { "bounds in conflict: the upper one wins", atBeat (9), atBeat (8), atBeat (11), 9 },
        { "pointer below 0", -0.5f, atBeat (0), atBeat (40), 2 },
        { "pointer above 1, last boundary", 1.5f, atBeat (40), none, 78 },
        { "pointer not a number", std::numeric_limits<float>::quiet_NaN(), none, atBeat (40), 0 },
        { "upper bound near the video's start", 0.0f, none, atBeat (1), 0 },
        { "upper bound near the start with a previous section", 0.0f, atBeat (0), atBeat (1), 0 },
        { "neighbours two beats apart: the beat between them", atBeat (9), atBeat (8), atBeat (10), 9 },
        { "neighbours a beat apart: never past the previous", atBeat (20), atBeat (8), atBeat (9), 8 },
        // Neighbours before the video's start, which no project holds, give way to that start.
        { "neighbours a beat apart before the start", atBeat (20), atBeat (-3), atBeat (-2), 0 },
        { "neighbours far apart before the start", atBeat (20), atBeat (-30), atBeat (-2), 0 },
        { "the previous before the start, the next after it", atBeat (-5), atBeat (-3), atBeat (1), 0 },
        { "the previous 8,000,000 bars before the start", atBeat (-1), atBeat (-32000000.0), atBeat (40), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto snapped = snapSectionEdge (c.pointer, c.previous, c.next, tempo, duration);
        ASSERT_TRUE (snapped.has_value());
        EXPECT_EQ (snapped->start, scoreTimeFromBeats (c.beats));
        EXPECT_EQ (snapped->start.fraction, 0.0);
        EXPECT_FLOAT_EQ (snapped->position, atBeat (c.beats));
    }

    // 3.25 s are 6.5 beats: the last section keeps 2 whole beats before the end, from beat 4.
    const auto last = snapSectionEdge (1.0f, 2.0f / 6.5f, none, tempo, 3.25);
    ASSERT_TRUE (last.has_value());
    EXPECT_EQ (last->start, scoreTimeFromBeats (4));

    // With the previous start at beat 4 no 2 beats are left before the end; the boundary still
    // keeps a beat of its own after it.
    const auto crowdedLast = snapSectionEdge (1.0f, 4.0f / 6.5f, none, tempo, 3.25);
    ASSERT_TRUE (crowdedLast.has_value());
    EXPECT_EQ (crowdedLast->start, scoreTimeFromBeats (5));
}

TEST (TimelineGeometry, EdgesDoNotSnapWithoutUsableTimingAndStayFiniteForAHugeVideo)
{
    for (const auto& [t, d] : { std::pair { 0.0, 40.0 }, { 120.0, 0.0 }, { -1.0, 40.0 }, { nan, 40.0 }, { 120.0, infinity } })
    {
        SCOPED_TRACE (testing::Message() << "tempo " << t << ", duration " << d);
        EXPECT_FALSE (snapSectionEdge (0.5f, 0.0f, 1.0f, t, d).has_value());
    }

    const auto huge = snapSectionEdge (0.5f, 0.0f, std::nullopt, tempo, 1.0e12);
    ASSERT_TRUE (huge.has_value());
    EXPECT_GE (huge->start.bar, 0);
    EXPECT_TRUE (std::isfinite (huge->position));

    // Neighbours at the largest and smallest positions a start can give.
    const auto largest = static_cast<float> (totalBeats ({ std::numeric_limits<int32_t>::max(), 3, 0.0 }) / 80.0);
    const auto smallest = static_cast<float> (totalBeats ({ std::numeric_limits<int32_t>::min(), 0, 0.0 }) / 80.0);

    for (const auto& [previous, next] : { std::pair { largest, largest }, { smallest, largest }, { smallest, smallest }, { largest, smallest } })
    {
        SCOPED_TRACE (testing::Message() << previous << " to " << next);
        const auto snapped = snapSectionEdge (0.5f, previous, next, tempo, duration);
        ASSERT_TRUE (snapped.has_value());
        EXPECT_GE (totalBeats (snapped->start), 0.0);
        EXPECT_TRUE (std::isfinite (snapped->position));
    }
}

TEST (TimelineGeometry, ABodyDragSwapsWithTheNeighbourWhoseStartItPasses)
{
    const struct
    {
        const char* what;
        std::vector<float> positions;
        size_t index;
        float offset;
        BodyDragSwap swap;
        std::vector<float> after;
    } cases[] = {
        { "middle to the right past the third", { 0.0f, 0.25f, 0.5f }, 1, 0.26f, BodyDragSwap::withNext, { 0.0f, 0.75f, 0.25f } },
        { "middle to the right, short of the third", { 0.0f, 0.25f, 0.5f }, 1, 0.25f, BodyDragSwap::none, { 0.0f, 0.25f, 0.5f } },
        { "last to the left past the middle", { 0.0f, 0.25f, 0.5f }, 2, -0.3f, BodyDragSwap::withPrevious, { 0.0f, 0.75f, 0.25f } },
        { "first to the right past the second", { 0.0f, 0.3f, 0.6f }, 0, 0.35f, BodyDragSwap::withNext, { 0.3f, 0.0f, 0.6f } },
        { "first to the left", { 0.0f, 0.3f, 0.6f }, 0, -0.5f, BodyDragSwap::none, { 0.0f, 0.3f, 0.6f } },
        { "last to the right", { 0.0f, 0.3f, 0.6f }, 2, 0.5f, BodyDragSwap::none, { 0.0f, 0.3f, 0.6f } },
        { "a view not in the list", { 0.0f, 0.3f }, 5, 0.5f, BodyDragSwap::none, { 0.0f, 0.3f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto positions = c.positions;
        EXPECT_EQ (swapForBodyDrag (positions, c.index, c.offset), c.swap);
        ASSERT_EQ (positions.size(), c.after.size());

        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_FLOAT_EQ (positions[i], c.after[i]) << "at " << i;
    }
}

TEST (TimelineGeometry, TheSwapExampleEndsOnBeatsZeroTwentyAndSixty)
{
    std::vector<float> positions { 0.0f, 0.25f, 0.5f };
    ASSERT_EQ (swapForBodyDrag (positions, 1, 0.3f), BodyDragSwap::withNext);
    std::stable_sort (positions.begin(), positions.end());

    std::vector<double> beats;
    for (const auto p : positions)
        beats.push_back (totalBeats (releasedSectionStartAt (p, tempo, duration)));

    EXPECT_EQ (beats, (std::vector<double> { 0.0, 20.0, 60.0 }));
}

TEST (TimelineGeometry, RulerTicksFollowTheBeatsUpToTheRightEnd)
{
    // 10 s at 120 BPM: 20 beats on 400 px, 20 px apart; beat 20 would sit at 400.
    const auto ticks = rulerTicks (400.0f, 120.0, 10.0);
    ASSERT_EQ (ticks.size(), 20u);

    for (size_t i = 0; i < ticks.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (ticks[i].x, 1.0f + 20.0f * static_cast<float> (i));
        EXPECT_EQ (ticks[i].isBar, i % 4 == 0);
    }

    // 10.3 s: 20.6 beats, about 19.42 px apart; beat 20 is drawn near x 389.
    const auto longer = rulerTicks (400.0f, 120.0, 10.3);
    ASSERT_EQ (longer.size(), 21u);
    EXPECT_NEAR (longer.back().x, 389.35f, 0.01f);
    EXPECT_TRUE (longer.back().isBar);
}

TEST (TimelineGeometry, RulerHasNoTicksWithoutUsableTiming)
{
    for (const auto& [t, d] : { std::pair { 0.0, 10.0 }, { 120.0, 0.0 }, { -120.0, 10.0 }, { nan, 10.0 }, { 120.0, infinity } })
    {
        SCOPED_TRACE (testing::Message() << "tempo " << t << ", duration " << d);
        EXPECT_TRUE (rulerTicks (400.0f, t, d).empty());
    }
}

TEST (TimelineGeometry, ADenseRulerStaysAShortListOfBarsAcrossTheWholeWidth)
{
    const struct
    {
        double duration;
        size_t atMost;
        bool onlyBars;
    } cases[] = {
        { 600.0, 1200, false }, // 10 min: one tick per beat, a little over a pixel apart
        { 1800.0, 3600, false }, // 30 min: beats under a pixel apart, bars over half a pixel
        { 7200.0, 2 * 1400, true }, // 2 h: bars under half a pixel apart
        { 1.0e6, 2 * 1400, true }, // a corrupt length: bars only
        { 1.0e13, 2 * 1400, true },
        { 1.0e300, 2 * 1400, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.duration);
        const auto ticks = rulerTicks (1400.0f, 120.0, c.duration);
        ASSERT_FALSE (ticks.empty());
        EXPECT_LE (ticks.size(), c.atMost);
        EXPECT_EQ (ticks.front().x, 1.0f);
        EXPECT_LT (ticks.back().x, 1400.0f);

        // The band reaches the right end: no gap wider than a pixel anywhere.
        if (c.onlyBars)
        {
            EXPECT_GE (ticks.back().x, 1399.0f);
            for (size_t i = 1; i < ticks.size(); ++i)
            {
                ASSERT_TRUE (ticks[i].isBar);
                ASSERT_LE (ticks[i].x - ticks[i - 1].x, 0.5f);
            }
        }
    }
}

TEST (TimelineGeometry, TheThumbIsCentredOnTheValueAndSticksOutByHalfItsWidth)
{
    const struct
    {
        double pixel;
        int x;
    } cases[] = {
        { 0.0, -7 },
        { 400.0, 393 },
        { 200.5, 193 },
        { -50.0, -7 },
        { 1000.0, 400 },
        { nan, -7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pixel);
        EXPECT_EQ (thumbX (c.pixel, 400), c.x);
    }
}

TEST (TimelineGeometry, TheTimeLabelIsCentredUnderItsPositionBelowTheThumb)
{
    const juce::Rectangle<int> slider { 12, 0, 1382, 120 };

    const struct
    {
        double seconds, maximum;
        int x;
    } cases[] = {
        { 0.0, 60.0, 12 - 26 },
        { 30.0, 60.0, 12 + 691 - 26 },
        { 60.0, 60.0, 12 + 1382 - 26 }, // centred on the right end, partly outside the slider
        { 5.0, 0.0, 12 - 26 },
        // Far past either end (a start of billions of bars): the label stays where its right edge
        // is still an int.
        { 1.0e15, 60.0, std::numeric_limits<int>::max() - 52 },
        { -1.0e15, 60.0, std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (timeLabelBounds (slider, c.seconds, c.maximum, 52), (juce::Rectangle<int> { c.x, 120 - 29 + 6, 52, 14 }));
    }
}

} // namespace
} // namespace orlavo

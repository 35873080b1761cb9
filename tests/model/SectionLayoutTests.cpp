/*
 * Tests layoutSectionMarkers, which places a project's section markers for a video of a given
 * duration at a tempo. A SectionLayoutInput carries the new and previous duration and tempo plus
 * three flags: freshLayout asks for the default shares, reset lays markers out by their share of
 * the previous duration, and rescale moves them from the previous tempo to the new one. The result
 * holds the values to pass back as the previous ones on the next call, with freshLayout cleared
 * once used, and reports whether the fourth section was removed. keepSectionStartsApart and
 * lastBeatBeforeEnd, which keep starts distinct and inside the video, are also tested alone.
 */
#include "model/Project.h"
#include "model/SectionLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace orlavo
{
namespace
{

// Totals in beats, so markers compare whatever their bar and beat split.
std::vector<double> beatsOf (const TimeMarkerList& markers)
{
    std::vector<double> beats;

    for (const auto& marker : markers)
        beats.push_back (totalBeats (marker->scoreTime));

    return beats;
}

// Besides collecting bars it checks that every marker sits on a whole bar; these checks do not
// stop the test, so the bars are still returned.
std::vector<int> barsOf (const TimeMarkerList& markers)
{
    std::vector<int> bars;

    for (const auto& marker : markers)
    {
        EXPECT_EQ (marker->scoreTime.beat, 0);
        EXPECT_EQ (marker->scoreTime.fraction, 0.0);
        bars.push_back (marker->scoreTime.bar);
    }

    return bars;
}

std::vector<bool> themesOf (const TimeMarkerList& markers)
{
    std::vector<bool> themes;

    for (const auto& marker : markers)
        themes.push_back (marker->usesTheme);

    return themes;
}

// The default layout of a new project for a video at a tempo.
SectionLayoutInput freshLayoutFor (double duration, double tempo)
{
    // The previous tempo and duration keep the input's defaults, so nothing is carried over from
    // an earlier layout.
    SectionLayoutInput input;
    input.duration = duration;
    input.tempo = tempo;
    input.freshLayout = true;
    input.reset = true;
    return input;
}

void setBeats (TimeMarkerList& markers, const std::vector<int>& beats)
{
    // ASSERT_EQ in a void helper returns from the helper only, leaving the markers untouched on a
    // size mismatch.
    ASSERT_EQ (markers.size(), beats.size());

    for (size_t i = 0; i < beats.size(); ++i)
        markers[i]->scoreTime = scoreTimeFromBeats (beats[i]);
}

TEST (SectionLayout, DefaultLayoutPlacesFiveSectionsOnWholeBarsWithTheMelodyOnTheClimax)
{
    Project project;
    // A new Project's five sections at 60 s and 120 BPM, 120 beats in all, land on bars 0, 6, 13,
    // 23 and 28, that is beats 0, 24, 52, 92 and 112.
    const auto result = layoutSectionMarkers (project.sections, freshLayoutFor (60.0, 120.0));

    EXPECT_EQ (barsOf (project.sections), (std::vector<int> { 0, 6, 13, 23, 28 }));
    EXPECT_EQ (themesOf (project.sections), (std::vector<bool> { false, false, true, false, false }));
    EXPECT_EQ (project.sections[2]->type, climaxType);
    EXPECT_EQ (result.tempo, 120.0);
    EXPECT_EQ (result.duration, 60.0);
    // freshLayout comes back false, so feeding the result into the next call does not lay the
    // defaults out again.
    EXPECT_FALSE (result.freshLayout);
    EXPECT_FALSE (result.removedFourthSection);
}

TEST (SectionLayout, ShortVideosLoseTheBuildDownSection)
{
    // Videos of 20 s or less drop the build-down section, while 20.001 s already keeps all five;
    // either way the climax stays third and carries the melody.
    const struct
    {
        double duration;
        std::vector<ScorePartType> types;
        bool removed;
    } rows[] = {
        { 20.0, { startType, buildUpType, climaxType, sonicLogoType }, true },
        { 20.001, { startType, buildUpType, climaxType, buildDownType, sonicLogoType }, false },
        { 12.0, { startType, buildUpType, climaxType, sonicLogoType }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.duration);
        Project project;
        const auto result = layoutSectionMarkers (project.sections, freshLayoutFor (row.duration, 120.0));

        std::vector<ScorePartType> types;

        for (const auto& marker : project.sections)
            types.push_back (marker->type);

        EXPECT_EQ (types, row.types);
        EXPECT_EQ (result.removedFourthSection, row.removed);
        EXPECT_TRUE (project.sections[2]->usesTheme);
    }

    // 20 s at 120 bpm: g = 1 − 4.5 / 20 = 0.775; beats 0, 6.2, 17.98, 31 → 0, 6, 18, 31 → bars
    // 0, 2 (1.5), 5 (4.5), 8 (7.75).
    Project project;
    layoutSectionMarkers (project.sections, freshLayoutFor (20.0, 120.0));
    EXPECT_EQ (barsOf (project.sections), (std::vector<int> { 0, 2, 5, 8 }));
}

TEST (SectionLayout, ANewVideoKeepsEverySectionsShare)
{
    const struct
    {
        double previousDuration, duration;
        std::vector<int> bars;
    } rows[] = {
        { 60.0, 120.0, { 0, 12, 26, 46, 56 } }, // twice as long: twice the bars
        { 60.0, 60.0, { 0, 6, 13, 23, 28 } }, // the same length: nothing moves
        { 60.0, 30.0, { 0, 3, 7, 12, 14 } }, // half: beats 0, 12, 26, 46, 56 → nearest bars (6.5 → 7, 11.5 → 12)
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.duration);
        Project project;
        // The first call's result supplies the previous values, so each marker keeps its share of
        // the old duration, scaled to the new one and set on the nearest bar.
        const auto first = layoutSectionMarkers (project.sections, freshLayoutFor (row.previousDuration, 120.0));

        SectionLayoutInput input;
        input.duration = row.duration;
        input.tempo = 120.0;
        input.previousTempo = first.tempo;
        input.previousDuration = first.duration;
        input.freshLayout = first.freshLayout;
        input.reset = true;
        const auto result = layoutSectionMarkers (project.sections, input);

        EXPECT_EQ (barsOf (project.sections), row.bars);
        EXPECT_EQ (result.duration, row.duration);
        EXPECT_FALSE (result.removedFourthSection);
        EXPECT_EQ (project.sections.size(), 5u);
    }
}

TEST (SectionLayout, EverySectionStartsBeforeTheEndOfTheVideo)
{
    // A 10-minute project at 120 BPM ends on bar 298 (beat 1192 of 1200). Over a 60-second video
    // its share gives beat 119.2 and the nearest bar, 30, is the video's end: it takes bar 29.
    {
        Project project;
        const auto first = layoutSectionMarkers (project.sections, freshLayoutFor (600.0, 120.0));
        ASSERT_EQ (barsOf (project.sections), (std::vector<int> { 0, 60, 143, 250, 298 }));

        SectionLayoutInput input;
        input.duration = 60.0;
        input.tempo = 120.0;
        input.previousTempo = first.tempo;
        input.previousDuration = first.duration;
        input.reset = true;
        layoutSectionMarkers (project.sections, input);
        EXPECT_EQ (barsOf (project.sections), (std::vector<int> { 0, 6, 14, 25, 29 }));
    }

    // A new tempo whose nearest even beat is the end: 119 beats at 120 BPM are 59.5 s, 59.5 beats
    // at 60 BPM, nearest 60, the end of a 60-second video; the last even beat before it is 58.
    {
        Project project;
        setBeats (project.sections, { 0, 13, 37, 61, 119 });
        SectionLayoutInput input;
        input.duration = 60.0;
        input.tempo = 60.0;
        input.previousTempo = 120.0;
        input.previousDuration = 60.0;
        input.rescale = true;
        layoutSectionMarkers (project.sections, input);
        // Only rescale is set. Beat 13 at 120 BPM is 6.5 s, 6.5 beats at 60, nearest 7, and the
        // nearest even beat 8; 37 and 61 go the same way to 20 and 32.
        EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 8, 20, 32, 58 }));
    }

    // Any long project over any shorter video, at the demo tempos and others.
    for (const double tempo : { 90.0, 96.0, 120.0, 133.0, 174.0 })
    {
        for (const double previous : { 61.0, 180.0, 600.0, 3600.0 })
        {
            for (const double duration : { 5.0, 21.0, 30.0, 45.5, 60.0 })
            {
                SCOPED_TRACE (testing::Message() << tempo << " BPM, " << previous << " s over " << duration << " s");
                Project project;
                // Each combination of tempo, previous duration and shorter duration is laid out
                // first by reset, then by rescale to 0.61 of the tempo; both times every start
                // must come strictly before the video's end.
                const auto first = layoutSectionMarkers (project.sections, freshLayoutFor (previous, tempo));

                SectionLayoutInput input;
                input.duration = duration;
                input.tempo = tempo;
                input.previousTempo = first.tempo;
                input.previousDuration = first.duration;
                input.reset = true;
                layoutSectionMarkers (project.sections, input);

                for (const auto beats : beatsOf (project.sections))
                    EXPECT_LT (beats * 60.0 / tempo, duration);

                // The same markers at another tempo.
                input.previousTempo = tempo;
                input.previousDuration = duration;
                input.tempo = tempo * 0.61;
                input.reset = false;
                input.rescale = true;
                layoutSectionMarkers (project.sections, input);

                for (const auto beats : beatsOf (project.sections))
                    EXPECT_LT (beats * 60.0 / input.tempo, duration);
            }
        }
    }
}

TEST (SectionLayout, ANewTempoKeepsEverySectionsTimeOnAnEvenBeat)
{
    const struct
    {
        double previousTempo, tempo;
    } rows[] = {
        { 120.0, 96.0 },
        { 96.0, 120.0 },
        { 120.0, 133.0 },
        { 90.0, 174.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tempo);
        Project project;
        setBeats (project.sections, { 0, 13, 37, 61, 94 });
        const auto before = beatsOf (project.sections);

        SectionLayoutInput input;
        input.duration = 60.0;
        input.tempo = row.tempo;
        input.previousTempo = row.previousTempo;
        input.previousDuration = 60.0;
        input.rescale = true;
        const auto result = layoutSectionMarkers (project.sections, input);

        EXPECT_EQ (result.tempo, row.tempo);
        const auto after = beatsOf (project.sections);

        for (size_t i = 0; i < after.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (std::fmod (after[i], 2.0), 0.0);
            EXPECT_EQ (project.sections[i]->scoreTime.fraction, 0.0);
            // Seconds before and after follow from beats × 60 ÷ tempo. Rounding to the nearest
            // beat and then to the nearest even beat can shift a start by up to 0.5 + 1 beats,
            // hence the 1.5-beat allowance below.
            const auto oldSeconds = before[i] * 60.0 / row.previousTempo;
            const auto newSeconds = after[i] * 60.0 / row.tempo;

            // A section past the end (beat 94 at 90 BPM is 62.7 s) comes back into the video.
            if (oldSeconds < 60.0)
                EXPECT_LE (std::abs (newSeconds - oldSeconds), 1.5 * 60.0 / row.tempo);
            else
                EXPECT_LT (newSeconds, 60.0);
        }
    }

    // 120 → 96 bpm, worked by hand: 61 beats are 30.5 s, 48.8 beats at 96, nearest 49, and the
    // nearest even beat is 50 (halves away from zero).
    Project project;
    setBeats (project.sections, { 0, 13, 37, 61, 94 });
    SectionLayoutInput input;
    input.duration = 60.0;
    input.tempo = 96.0;
    input.previousTempo = 120.0;
    input.rescale = true;
    layoutSectionMarkers (project.sections, input);
    // The other starts follow the same way: 13 beats are 6.5 s, 10.4 beats at 96, so 10; 94 beats
    // are 47 s, 75.2 beats, nearest 75, and the nearest even beat 76.
    EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 10, 30, 50, 76 }));
}

TEST (SectionLayout, NoVideoOrNoTempoLeavesEverythingAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // Each row has a duration or a tempo that is zero, negative, NaN or infinite. In both modes
    // the markers and themes stay as they were, and the result repeats the previous tempo 100 and
    // duration 42 with freshLayout still set, so the fresh layout is still pending for a later
    // call.
    const struct
    {
        double duration, tempo;
    } rows[] = {
        { 0.0, 120.0 },
        { 60.0, 0.0 },
        { 0.0, 0.0 },
        { -5.0, 120.0 },
        { 60.0, -120.0 },
        { nan, 120.0 },
        { 60.0, nan },
        { infinity, 120.0 },
        { 60.0, infinity },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.duration << " s at " << row.tempo);

        for (const bool reset : { false, true })
        {
            Project project;
            setBeats (project.sections, { 0, 13, 37, 61, 94 });

            SectionLayoutInput input;
            input.duration = row.duration;
            input.tempo = row.tempo;
            input.previousTempo = 100.0;
            input.previousDuration = 42.0;
            input.freshLayout = true;
            input.reset = reset;
            input.rescale = ! reset;
            const auto result = layoutSectionMarkers (project.sections, input);

            EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 13, 37, 61, 94 }));
            EXPECT_EQ (themesOf (project.sections), std::vector<bool> (5, false));
            EXPECT_EQ (result.tempo, 100.0);
            EXPECT_EQ (result.duration, 42.0);
            EXPECT_TRUE (result.freshLayout);
            EXPECT_FALSE (result.removedFourthSection);
        }
    }
}

TEST (SectionLayout, NeitherResetNorRescaleKeepsPositionsButStoresTheNewValues)
{
    Project project;
    setBeats (project.sections, { 0, 13, 37, 61, 94 });

    SectionLayoutInput input;
    input.duration = 75.0;
    input.tempo = 96.0;
    input.previousTempo = 120.0;
    input.previousDuration = 60.0;
    input.freshLayout = true;
    // With neither reset nor rescale, freshLayout alone moves nothing, yet the result takes the
    // new tempo and duration and clears freshLayout.
    const auto result = layoutSectionMarkers (project.sections, input);

    EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 13, 37, 61, 94 }));
    EXPECT_EQ (result.tempo, 96.0);
    EXPECT_EQ (result.duration, 75.0);
    EXPECT_FALSE (result.freshLayout);
}

TEST (SectionLayout, AVideoShorterThanNineBeatsKeepsEveryPositionAtOrAfterZeroInOrder)
{
    // Each of these durations is 20 s or less, so four sections remain; shares that cannot fit
    // must still leave starts non-negative and in order.
    for (const double duration : { 0.1, 2.0, 4.4, 4.5, 6.0 })
    {
        SCOPED_TRACE (duration);
        Project project;
        layoutSectionMarkers (project.sections, freshLayoutFor (duration, 120.0));

        ASSERT_EQ (project.sections.size(), 4u);
        const auto beats = beatsOf (project.sections);

        for (size_t i = 0; i < beats.size(); ++i)
        {
            EXPECT_GE (beats[i], 0.0) << i;

            if (i > 0)
            {
                EXPECT_LE (beats[i - 1], beats[i]) << i;
            }
        }
    }
}

TEST (SectionLayout, PreviousValuesThatAreNotPositiveCountAsTheNewOnes)
{
    // Shares taken over a previous duration of 0 use the new duration; a previous tempo of 0 the
    // new tempo. Either way each marker keeps its beat when it already lies on a whole bar or an
    // even beat.
    const struct
    {
        double previousTempo, previousDuration;
        bool reset;
    } rows[] = {
        { 120.0, 0.0, true },
        { 0.0, 60.0, true },
        { 0.0, 0.0, true },
        { 0.0, 60.0, false },
        { -1.0, std::numeric_limits<double>::quiet_NaN(), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.previousTempo << " bpm, " << row.previousDuration << " s, reset " << row.reset);
        Project project;
        // These beats are the default 60 s layout at 120 BPM, bars 0, 6, 13, 23 and 28, so the
        // shares and the rounding give them back unchanged.
        setBeats (project.sections, { 0, 24, 52, 92, 112 });

        SectionLayoutInput input;
        input.duration = 60.0;
        input.tempo = 120.0;
        input.previousTempo = row.previousTempo;
        input.previousDuration = row.previousDuration;
        input.reset = row.reset;
        input.rescale = ! row.reset;
        layoutSectionMarkers (project.sections, input);

        EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 24, 52, 92, 112 }));
    }
}

TEST (SectionLayout, AFreshLayoutOverOtherMarkersTouchesOnlyThoseItHasSharesFor)
{
    // Two markers: no fourth to remove and no third to carry the melody.
    {
        Project project;
        // Only the first two markers remain, so the default shares give bars 0 and 6 and there is
        // no third section for the melody.
        project.sections.erase (project.sections.begin() + 2, project.sections.end());
        const auto result = layoutSectionMarkers (project.sections, freshLayoutFor (60.0, 120.0));

        EXPECT_EQ (barsOf (project.sections), (std::vector<int> { 0, 6 }));
        EXPECT_EQ (themesOf (project.sections), (std::vector<bool> { false, false }));
        EXPECT_FALSE (result.removedFourthSection);
    }

    // Seven markers: the last two, past the end of the video, come back to its last beats, and the
    // list is sorted again.
    {
        Project project;
        auto early = makeTimeMarker (silenceType, "Silence");
        early->scoreTime = scoreTimeFromBeats (2000);
        project.addSection (std::move (early));
        auto late = makeTimeMarker (silenceType, "Silence");
        late->scoreTime = scoreTimeFromBeats (2004);
        project.addSection (std::move (late));
        // All seven beats are set here; the five default shares move the first five, and the two
        // at 2000 and 2004 are clamped to the video's last beats, 118 and 119, since
        // lastBeatBeforeEnd of 60 s at 120 BPM is 119.
        setBeats (project.sections, { 0, 400, 800, 1200, 1600, 2000, 2004 });
        layoutSectionMarkers (project.sections, freshLayoutFor (60.0, 120.0));

        EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 24, 52, 92, 112, 118, 119 })) << "inside the video, a beat apart";
    }

    // Markers a previous layout left beyond the new shares are moved before the later ones.
    {
        Project project;
        setBeats (project.sections, { 0, 4, 8, 12, 16 });
        // This marker is appended with push_back after the five that the shares move; it keeps
        // beat 40, and the sorted list puts it third, between 24 and 52.
        project.sections.push_back (makeTimeMarker (silenceType, "Silence"));
        project.sections.back()->scoreTime = scoreTimeFromBeats (40);
        layoutSectionMarkers (project.sections, freshLayoutFor (60.0, 120.0));

        EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 24, 40, 52, 92, 112 }));
        EXPECT_EQ (project.sections[2]->type, silenceType);
    }
}

TEST (SectionLayout, StartsAreKeptApartOnlyWhereTheyCollideWhileTheVideoHoldsThemAll)
{
    // keepSectionStartsApart clamps each start to 0..lastBeat, then moves a start that meets its
    // neighbour on by a beat, or back from the end when no beat is left after it. With more starts
    // than beats from 0 to lastBeat it only clamps, as {0, 0, 1, 1, 7} over three beats shows.
    const struct
    {
        const char* what;
        std::vector<int64_t> beats;
        int64_t lastBeat;
        std::vector<int64_t> after;
    } rows[] = {
        { "no collision: nothing moves", { 0, 8, 16 }, 19, { 0, 8, 16 } },
        { "a stack in the middle moves forward", { 0, 4, 4, 4, 12 }, 19, { 0, 4, 5, 6, 12 } },
        { "a chain reaches a free start", { 0, 0, 1, 5 }, 19, { 0, 1, 2, 5 } },
        { "a stack at the end moves backward", { 0, 16, 16, 16 }, 16, { 0, 14, 15, 16 } },
        { "starts past the end come back", { 0, 40, 41 }, 19, { 0, 18, 19 } },
        { "a negative start comes to 0", { -4, 0 }, 19, { 0, 1 } },
        { "exactly one beat each", { 0, 0, 0, 0 }, 3, { 0, 1, 2, 3 } },
        { "more sections than beats: only clamped", { 0, 0, 1, 1, 7 }, 2, { 0, 0, 1, 1, 2 } },
        { "one section", { 5 }, 0, { 0 } },
        { "none", {}, 10, {} },
        { "a last beat below 0 counts as 0", { 3 }, -2, { 0 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto beats = row.beats;
        keepSectionStartsApart (beats, row.lastBeat);
        EXPECT_EQ (beats, row.after);
    }

    // lastBeatBeforeEnd is the last whole beat that starts strictly before the end: 10 s at 120
    // BPM is 20 beats, so 19; 10.25 s is 20.5 beats, so 20; 10 s at 96 BPM is 16 beats, so 15. A
    // duration or tempo of 0 gives 0.
    const struct
    {
        double duration, tempo;
        int64_t lastBeat;
    } ends[] = {
        { 10.0, 120.0, 19 }, // 20 beats: the 20th starts at the end
        { 10.25, 120.0, 20 },
        { 3.0, 120.0, 5 },
        { 0.1, 120.0, 0 },
        { 10.0, 96.0, 15 },
        { 0.0, 120.0, 0 },
        { 10.0, 0.0, 0 },
    };

    for (const auto& end : ends)
        EXPECT_EQ (lastBeatBeforeEnd (end.duration, end.tempo), end.lastBeat) << end.duration << " s at " << end.tempo;
}

TEST (SectionLayout, LayoutStepsGiveEverySectionABeatOfItsOwnAndKeepTheirOrder)
{
    // The type, id and brand melody of every marker, in list order.
    const auto identities = [] (const TimeMarkerList& markers)
    {
        std::vector<std::tuple<ScorePartType, int64_t, bool>> ids;

        for (const auto& marker : markers)
            ids.emplace_back (marker->type, marker->id, marker->usesTheme);

        return ids;
    };

    // A 3-second clip's default layout: nine beats do not fit, so every share is 0.
    {
        Project project;
        layoutSectionMarkers (project.sections, freshLayoutFor (3.0, 120.0));
        // Six beats give lastBeatBeforeEnd 5, and the four starts stacked at 0 are spread forward
        // to 0, 1, 2 and 3; the third still carries the melody.
        EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 1, 2, 3 }));
        EXPECT_EQ (themesOf (project.sections), (std::vector<bool> { false, false, true, false }));
    }

    const struct
    {
        const char* what;
        std::vector<int> beats;
        double previousTempo, previousDuration, tempo, duration;
        bool reset;
        std::vector<double> after;
    } rows[] = {
        // Shares of a 60-second layout over 10 s (20 beats): bars 0, 1, 2, 2, 3, 4, 4 (the
        // nearest bar of the last, 5, is the video's end); the stacked ones move a beat on.
        { "seven sections over a shorter clip", { 0, 24, 36, 52, 72, 92, 112 }, 120.0, 60.0, 120.0, 10.0, true, { 0, 4, 8, 9, 12, 16, 17 } },
        // Seven sections of a 30-second layout at 96 BPM over 10 s (16 beats): bars 0, 1, 1, 2,
        // 2, 3, 3.
        { "another universe's seven over a shorter clip", { 0, 8, 16, 22, 28, 36, 44 }, 96.0, 30.0, 96.0, 10.0, true, { 0, 4, 5, 8, 9, 12, 13 } },
        // Every two beats at 120 BPM are one beat at 60: the even beats 0, 2, 2, 4 collide.
        { "a slower tempo", { 0, 2, 4, 6 }, 120.0, 60.0, 60.0, 60.0, false, { 0, 2, 3, 4 } },
        // Without collisions the starts are those of the shares and the tempo alone.
        { "a longer clip", { 0, 24, 52, 92, 112 }, 120.0, 60.0, 120.0, 120.0, true, { 0, 48, 104, 184, 224 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Project project;
        // The list is rebuilt with types cycling through i % 6 and the melody on the third marker
        // only, so the identities check below can spot any reordering.
        project.clearSections();

        for (size_t i = 0; i < row.beats.size(); ++i)
        {
            project.sections.push_back (makeTimeMarker (static_cast<ScorePartType> (i % 6), ""));
            project.sections.back()->scoreTime = scoreTimeFromBeats (row.beats[i]);
            project.sections.back()->usesTheme = i == 2;
        }

        const auto before = identities (project.sections);
        SectionLayoutInput input;
        input.previousTempo = row.previousTempo;
        input.previousDuration = row.previousDuration;
        input.tempo = row.tempo;
        input.duration = row.duration;
        input.reset = row.reset;
        input.rescale = ! row.reset;
        layoutSectionMarkers (project.sections, input);

        EXPECT_EQ (beatsOf (project.sections), row.after);
        // Layout moves starts only: each marker keeps its place in the list, its type, its id and
        // its melody flag.
        EXPECT_EQ (identities (project.sections), before);
    }

    // Opening, undo and redo lay nothing out: stacked starts stay as saved.
    Project project;
    setBeats (project.sections, { 0, 0, 0, 8, 8 });
    SectionLayoutInput input;
    input.duration = 3.0;
    input.tempo = 120.0;
    input.previousTempo = 120.0;
    input.previousDuration = 3.0;
    // The same tempo and duration as before and neither flag: the stacked starts at 0 and 8 stay
    // stacked.
    layoutSectionMarkers (project.sections, input);
    EXPECT_EQ (beatsOf (project.sections), (std::vector<double> { 0, 0, 0, 8, 8 }));
}

TEST (SectionLayout, HugeValuesStayInsideThePositionRange)
{
    for (const double duration : { 1.0e12, 1.0e300 })
    {
        SCOPED_TRACE (duration);
        Project project;
        // At 1000 BPM a duration of 1e12 or 1e300 seconds gives more beats than an int32 holds,
        // yet no bar may turn negative.
        layoutSectionMarkers (project.sections, freshLayoutFor (duration, 1000.0));

        for (const auto& marker : project.sections)
            EXPECT_GE (marker->scoreTime.bar, 0);

        SectionLayoutInput input;
        input.duration = duration;
        input.tempo = 300.0;
        input.previousTempo = 1.0;
        // Rescaling from 1 BPM to 300 multiplies every start by 300, and the totals must still
        // stay non-negative.
        input.rescale = true;
        layoutSectionMarkers (project.sections, input);

        for (const auto& marker : project.sections)
            EXPECT_GE (totalBeats (marker->scoreTime), 0.0);
    }
}

} // namespace
} // namespace orlavo

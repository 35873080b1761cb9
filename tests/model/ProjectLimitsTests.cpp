#include "model/AssetLibrary.h"
#include "model/NameTables.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"
#include "support/ScriptedRand.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orlavo
{
namespace
{

namespace tc = testcatalogue;

TEST (ProjectLimits, WhatTheEditorCanMakeOverAnyVideo)
{
    // The longest piece is 2^31 - 1 samples at 44,100 Hz, 48,695.8 s: 194,783 beats at 240 beats
    // per minute, half as many 2-beat sections and the five of the default layout. A section
    // takes at most 8 loops and 2 one-off events, 11 events with its brand melody, and 9 loops
    // with a melody loop standing in for its brand melody; two sections' worth of loops may
    // sound at one moment.
    const auto limits = projectLimits();
    EXPECT_EQ (limits.longestPieceBeats, 194783);
    EXPECT_EQ (limits.maxSections, 97396u);
    EXPECT_EQ (limits.maxLoopsPerPart, 8u);
    EXPECT_EQ (limits.maxEventsPerPart, 2u);
    EXPECT_EQ (limits.maxEventsPerSection, 11u);
    EXPECT_EQ (limits.maxLoopsPerSection, 9u);
    EXPECT_EQ (limits.maxSoundingLoops, 18u);
}

// The longest video the player takes holds the longest piece's beats at the fastest tempo the
// catalogue reader takes, whatever rate the sound device runs at: a slow device fits a longer
// piece in the engine's render, but the player takes no longer video for it.
TEST (ProjectLimits, TheLongestVideoThePlayerTakesFitsTheLongestPieceOnAnyDevice)
{
    const auto limits = projectLimits();
    const auto longest = 2147483647.0 / 44100.0;

    const struct
    {
        double rate;
        double seconds; // the longest video the player takes
    } rows[] = {
        { 192000.0, 2147483647.0 / 192000.0 },
        { 96000.0, 2147483647.0 / 96000.0 },
        { 48000.0, 2147483647.0 / 48000.0 },
        { 44100.0, longest },
        { 22050.0, longest },
        { 8000.0, longest },
        { 1.0, longest },
        { 0.0, longest },
        { -44100.0, longest },
        { std::nan (""), longest },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.rate) + " Hz");
        const auto seconds = longestScorableVideoSeconds (row.rate);
        EXPECT_EQ (seconds, row.seconds);
        EXPECT_TRUE (isScorableVideoLength (seconds, row.rate));
        EXPECT_FALSE (isScorableVideoLength (std::nextafter (seconds, 1e300), row.rate));
        EXPECT_LE (totalBeats (scoreTimeFromSeconds (ProjectLimits::fastestTempo, seconds)), static_cast<double> (limits.longestPieceBeats));
    }

    EXPECT_TRUE (isTempoWithinLimits (240));
    EXPECT_FALSE (isTempoWithinLimits (241));
}

// "+" stops at the most sections the limits allow. The editor's own splits leave at least 2
// beats a section, but a layout over a short video can pile starts a beat apart, and over the
// long video again those sections leave room for more splits than 2-beat sections would.
TEST (ProjectLimits, APressOfPlusNeverTakesAProjectPastTheMostSections)
{
    const auto limits = projectLimits();
    const auto tempo = ProjectLimits::fastestTempo;
    const auto duration = ProjectLimits::longestVideoSeconds;

    for (const auto sections : { limits.maxSections - 2, limits.maxSections - 1, limits.maxSections })
    {
        SCOPED_TRACE (std::to_string (sections) + " sections a beat apart, the last over the rest of the video");
        Project project;
        project.clearSections();

        for (size_t i = 0; i < sections; ++i)
        {
            auto marker = std::make_unique<TimeMarker>();
            marker->scoreTime = scoreTimeFromBeats (static_cast<int32_t> (i));
            project.sections.push_back (std::move (marker));
        }

        project.addSectionAt (duration - 10.0, tempo, duration);
        EXPECT_EQ (project.sections.size(), std::min (sections + 1, limits.maxSections));
        EXPECT_TRUE (checkProjectLimits (project, limits).wasOk());
    }
}

// A project of that many sections and events: event i plays the sample from start + i × step
// beats for the given length.
Project projectOf (size_t sections, size_t events, Sample* sample, double start, double length, double step = 0.0)
{
    Project project;
    project.clearSections();

    for (size_t i = 0; i < sections; ++i)
    {
        auto marker = std::make_unique<TimeMarker>();
        marker->scoreTime = scoreTimeFromBeats (static_cast<int32_t> (2 * i));
        project.sections.push_back (std::move (marker));
    }

    for (size_t i = 0; i < events; ++i)
    {
        ScoreEvent event;
        event.start = scoreTimeFromBeats (static_cast<int32_t> (start + step * static_cast<double> (i)));
        event.length = scoreTimeFromBeats (static_cast<int32_t> (length));
        event.sample = sample;
        project.score.events.push_back (event);
    }

    return project;
}

// A project of sections starting at those beats, with loop events playing from and for the
// beats given.
Project projectWithLoops (const std::vector<int32_t>& sectionBeats, const std::vector<std::pair<int32_t, int32_t>>& loops, Sample* loop)
{
    auto project = projectOf (0, 0, loop, 0, 0);

    for (const auto beats : sectionBeats)
    {
        auto marker = std::make_unique<TimeMarker>();
        marker->scoreTime = scoreTimeFromBeats (beats);
        project.sections.push_back (std::move (marker));
    }

    for (const auto& [start, length] : loops)
    {
        ScoreEvent event;
        event.start = scoreTimeFromBeats (start);
        event.length = scoreTimeFromBeats (length);
        event.sample = loop;
        project.score.events.push_back (event);
    }

    return project;
}

// Sections at those beats, the last ending at `end`, each with 9 loops placed as a riser point
// of that many beats places them: the point on the next section's start, the loop playing for
// its section (a riser of 0 is none: the loop starts with its section). With `moment`, each
// section's risers put its loops' start there instead.
Project projectWithRisers (Sample* loop, const std::vector<int32_t>& sectionBeats, int32_t end, int32_t riser, std::optional<int32_t> moment = {})
{
    std::vector<std::pair<int32_t, int32_t>> loops;

    for (size_t i = 0; i < sectionBeats.size(); ++i)
    {
        const auto next = i + 1 < sectionBeats.size() ? sectionBeats[i + 1] : end;
        const auto start = moment ? *moment : (riser != 0 ? next - riser : sectionBeats[i]);
        loops.insert (loops.end(), 9, { start, next - sectionBeats[i] });
    }

    return projectWithLoops (sectionBeats, loops, loop);
}

// Loops that all start at that beat: so many of each length.
std::vector<std::pair<int32_t, int32_t>> loopsAt (int32_t start, std::initializer_list<std::pair<size_t, int32_t>> countsAndLengths)
{
    std::vector<std::pair<int32_t, int32_t>> loops;

    for (const auto& [count, length] : countsAndLengths)
        loops.insert (loops.end(), count, { start, length });

    return loops;
}

// Sections every 2 beats from `first`.
std::vector<int32_t> everyTwoBeats (size_t count, int32_t first = 0)
{
    std::vector<int32_t> beats;

    for (size_t i = 0; i < count; ++i)
        beats.push_back (first + 2 * static_cast<int32_t> (i));

    return beats;
}

// A project of ten sections whose first part lists that many loops and one-off events.
Project projectListing (size_t loops, size_t oneOffs, Sample* loop, Sample* oneOff)
{
    auto project = projectOf (10, 0, loop, 0, 0);
    ScorePart part;
    part.loopList.assign (loops, loop);
    part.eventList.assign (oneOffs, oneOff);
    project.score.parts.push_back (part);
    return project;
}

TEST (ProjectLimits, AProjectIsCheckedAgainstEveryBound)
{
    Sample loop;
    loop.type = loopSample;
    Sample oneOff;
    oneOff.type = eventSample;

    const auto limits = projectLimits();

    struct Case
    {
        const char* name;
        Project project;
        bool within;
    };

    const Case cases[] = {
        { "as many sections as the editor makes", projectOf (97396, 0, &loop, 0, 0), true },
        { "one section more", projectOf (97397, 0, &loop, 0, 0), false },
        { "eleven events a section", projectOf (10, 110, &oneOff, 0, 4), true },
        { "one event more", projectOf (10, 111, &oneOff, 0, 4), false },
        { "one-off events of a million bars", projectOf (10, 110, &oneOff, 0, 4000000), true },
        { "eighteen loops at once", projectOf (10, 18, &loop, 0, 1200), true },
        { "nineteen loops at once", projectOf (10, 19, &loop, 0, 1200), false },
        { "loops one after another", projectOf (10, 110, &loop, 0, 1200, 1200), true },
        { "loops overlapping their neighbours", projectOf (10, 110, &loop, 0, 1200, 20), false },
        { "a thousand overlapping loops of a million bars", projectOf (100, 1000, &loop, 0, 4000000), false },
        { "a part listing 8 loops and 2 one-off events", projectListing (8, 2, &loop, &oneOff), true },
        { "a part listing 9 loops", projectListing (9, 0, &loop, &oneOff), false },
        { "a part listing 3 one-off events", projectListing (0, 3, &loop, &oneOff), false },

        // "+" pressed just after a section's start, again and again, over 120 s at 120 beats per
        // minute: every split halves the section after it, and loops whose riser point is a bar
        // or four bars long all sound towards the end of the chain.
        { "halved sections, loops a bar before the next section", projectWithRisers (&loop, { 0, 48, 96, 120, 132, 138, 141, 144, 192 }, 240, 4), true },
        { "halved sections, loops four bars before the next section", projectWithRisers (&loop, { 0, 128, 192, 224, 240, 248, 252, 254 }, 256, 16), true },
        { "every section's loops at one moment", projectWithRisers (&loop, everyTwoBeats (1000), 2000, 0, 500), true },
        { "nineteen loops at once, twice as long as their sections", projectWithLoops (everyTwoBeats (10), loopsAt (0, { { 19, 4 } }), &loop), true },
        { "nineteen loops at once, a beat longer", projectWithLoops (everyTwoBeats (10), loopsAt (0, { { 19, 5 } }), &loop), false },
        { "ten loops longer than twice any section but the last", projectWithLoops (everyTwoBeats (10), loopsAt (0, { { 10, 1000 }, { 9, 2 } }), &loop), false },
        { "sections past the longest piece", projectWithLoops (everyTwoBeats (10, 194783), loopsAt (0, { { 19, 1 } }), &loop), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (checkProjectLimits (c.project, limits).wasOk(), c.within);
    }
}

TEST (ProjectLimits, AReadProjectBeyondThemIsRefusedAtOnceAndChangesNothing)
{
    AssetLibrary library;
    tc::fillStandard (library);
    const auto limits = projectLimits();

    // Sixteen sections whose first part lists loop 1 the given number of times.
    const auto fileListing = [] (int loops)
    {
        nlohmann::json sections = nlohmann::json::array();

        for (int i = 0; i < 16; ++i)
            sections.push_back ({ { "timeMarker", { { "type", "Start" }, { "scoreTime", std::to_string (i / 2) + "." + std::to_string (2 * (i % 2)) }, { "usesTheme", false } } } });

        const nlohmann::json part = { { "currentPartName", "" }, { "eventCount", 0 }, { "eventList", nullptr }, { "loopCount", loops }, { "loopList", std::vector<int> (static_cast<size_t> (loops), 1) }, { "theme", -1 } };
        return nlohmann::json { { "packageId", 4 }, { "videoUrl", "file:///tmp/clip.mp4" }, { "sections", sections }, { "score", { { "parts", { part } } } } };
    };

    Project project;
    const auto before = project.toJson();

    {
        // No sample is looked up (each look-up takes a seed) before the list is refused.
        test::CountingSeeds seeds;
        EXPECT_TRUE (project.loadFromJson (fileListing (100000), library, &limits).failed());
        EXPECT_EQ (seeds.count, 0);
    }

    EXPECT_EQ (project.toJson(), before);
    EXPECT_EQ (library.getCurrentPackage()->id, 3);

    // Package 4 has no sample 1: the loops are dropped as the file is read.
    EXPECT_TRUE (project.loadFromJson (fileListing (8), library, &limits).wasOk());
    EXPECT_EQ (project.sections.size(), 16u);
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
}

} // namespace
} // namespace orlavo

#include "model/AssetLibrary.h"
#include "model/NameTables.h"
#include "model/Project.h"
#include "model/ProjectLimits.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace orlavo
{
namespace
{

namespace tc = testcatalogue;

TEST (ProjectLimits, WhatTheEditorMakesOverAVideo)
{
    struct Case
    {
        double seconds;
        double tempo;
        int64_t beats;
        size_t sections;
        double loopBeats;
    };

    // At 120 beats per minute a beat is half a second; a video holds half as many 2-beat sections
    // as beats, and the five of the default layout besides; 11 events a section (8 loops, 2
    // one-off events and the brand melody), and loops 9 times over the piece.
    const Case cases[] = {
        { 600.0, 120.0, 1200, 605, 10800.0 },
        { 10.0, 120.0, 20, 15, 180.0 },
        { 10.26, 120.0, 21, 15, 189.0 },
        { 600.0, 60.0, 600, 305, 5400.0 },
        { 0.1, 120.0, 0, 5, 0.0 },
        { 600.0, 0.0, 0, 5, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + " s at " + std::to_string (c.tempo));
        const auto limits = projectLimitsFor (c.seconds, c.tempo);
        EXPECT_EQ (limits.pieceBeats, c.beats);
        EXPECT_EQ (limits.maxSections, c.sections);
        EXPECT_EQ (limits.maxEventsPerSection, 11u);
        EXPECT_EQ (limits.maxLoopBeats, c.loopBeats);
    }
}

// A project of that many sections and events: every event plays the given sample from the start
// position for the given length.
Project projectOf (size_t sections, size_t events, Sample* sample, double start, double length)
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
        event.start = scoreTimeFromBeats (static_cast<int32_t> (start));
        event.length = scoreTimeFromBeats (static_cast<int32_t> (length));
        event.sample = sample;
        project.score.events.push_back (event);
    }

    return project;
}

TEST (ProjectLimits, AProjectIsCheckedAgainstEveryBound)
{
    Sample loop;
    loop.type = loopSample;
    Sample oneOff;
    oneOff.type = eventSample;

    // Ten minutes at 120: 605 sections, 11 events each, 10,800 beats of loops.
    const auto limits = projectLimitsFor (600.0, 120.0);

    struct Case
    {
        const char* name;
        Project project;
        bool within;
    };

    const Case cases[] = {
        { "as many sections as the video holds", projectOf (605, 0, &loop, 0, 0), true },
        { "one section more", projectOf (606, 0, &loop, 0, 0), false },
        { "eleven events a section", projectOf (10, 110, &oneOff, 0, 4), true },
        { "one event more", projectOf (10, 111, &oneOff, 0, 4), false },
        { "one-off events of a million bars", projectOf (10, 110, &oneOff, 0, 4000000), true },
        { "loops nine times over the piece", projectOf (10, 9, &loop, 0, 1200), true },
        { "loops counted only inside the piece", projectOf (10, 9, &loop, -100, 4000000), true },
        { "a tenth full loop", projectOf (10, 10, &loop, 0, 1200), false },
        { "a thousand overlapping loops of a million bars", projectOf (100, 1000, &loop, 0, 4000000), false },
        { "loops past the end", projectOf (10, 100, &loop, 1200, 4000000), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (checkProjectLimits (c.project, limits).wasOk(), c.within);
    }
}

TEST (ProjectLimits, AReadProjectBeyondThemIsRefusedAndChangesNothing)
{
    AssetLibrary library;
    tc::fillStandard (library);

    nlohmann::json sections = nlohmann::json::array();

    for (int i = 0; i < 16; ++i)
        sections.push_back ({ { "timeMarker", { { "type", "Start" }, { "scoreTime", std::to_string (i / 2) + "." + std::to_string (2 * (i % 2)) }, { "usesTheme", false } } } });

    const nlohmann::json file = { { "packageId", 4 }, { "videoUrl", "file:///tmp/clip.mp4" }, { "sections", sections } };

    Project project;
    const auto before = project.toJson();

    // Ten seconds at 120 beats per minute hold 15 sections.
    const auto limits = projectLimitsFor (10.0, 120.0);
    const auto refused = project.loadFromJson (file, library, &limits);
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (project.toJson(), before);
    EXPECT_EQ (library.getCurrentPackage()->id, 3);

    const auto longer = projectLimitsFor (12.0, 120.0);
    EXPECT_TRUE (project.loadFromJson (file, library, &longer).wasOk());
    EXPECT_EQ (project.sections.size(), 16u);
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
}

} // namespace
} // namespace orlavo

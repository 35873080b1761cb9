/*
 * Tests the section arranger: filling parts from a sample pool, rebuilding parts from markers, the
 * per-sample fit test, the choice of part names and section counts under scripted random values,
 * the retry of refills that sound the same, and the Climax loop order. A rich catalogue and a set
 * of layouts feed randomised runs, and the expectPartKeepsTheRules helper restates every fit rule
 * so that any finished part can be checked against it. Table tests build parts by hand and compare
 * single calls with expected results. Tests that script randomness create ScriptedRand or
 * CountingSeeds before the call under test and read their counters afterwards.
 */
#include "ArrangementFixtures.h"

#include "engine/SectionArrangement.h"
#include "engine/SampleKinds.h"
#include "model/SectionTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace orlavo
{
namespace
{

using test::CountingSeeds;
using test::marker;
using test::SampleStore;
using test::ScriptedRand;

// A package with every kind and sub-kind of sample several times over, overlapping instruments,
// part names (and samples that fit any part), two themes and a sonic logo.
struct RichCatalogue
{
    SampleStore store;
    Package package;

    // Builds 28 loops (seven per track kind), 20 events (four per event kind), two themes and a
    // sonic logo, so every fit rule has samples that pass and samples that fail it.
    RichCatalogue()
    {
        const std::vector<std::string> instruments { "kick", "snare", "hat", "bass", "synth", "piano", "guitar", "strings", "pad", "lead" };
        // Two empty lists give samples that fit any part name; the others spread the names intro,
        // verse, chorus, bridge and outro over the samples.
        const std::vector<std::vector<std::string>> partLists { {}, { "intro" }, { "verse" }, { "chorus" }, { "verse", "chorus" }, { "bridge" }, { "intro", "outro" }, {} };

        auto pick = [] (const std::vector<std::string>& from, size_t i)
        {
            return from[i % from.size()];
        };

        // One running index over loops and events, so instrument and part-name picks keep shifting
        // from one kind to the next.
        size_t n = 0;
        for (auto subType : { drumsTrack, bassLineTrack, chordsTrack, melodyTrack })
        {
            for (int i = 0; i < 7; ++i, ++n)
            {
                // The first instrument is index 3n mod 10 and the second (every other loop) is 7n
                // + 1 mod 10; the two can never match, since 3n and 7n + 1 would differ by 4n + 1,
                // which is odd and so never a multiple of 10. For n = 0 the loop has kick and
                // snare.
                std::vector<std::string> own { pick (instruments, n * 3) };
                if (i % 2 == 0)
                    own.push_back (pick (instruments, n * 7 + 1));
                package.samples.push_back (store.loop (subType, own, partLists[n % partLists.size()]));
            }
        }

        for (auto subType : { crashEvent, riserEvent, fillEvent, phraseEvent, sonicSignatureEvent })
            for (int i = 0; i < 4; ++i, ++n)
                package.samples.push_back (store.event (subType, partLists[n % partLists.size()]));

        for (int i = 0; i < 2; ++i)
        {
            // Both themes are melody loops with the instrument brand; the first fits any part, the
            // second only chorus.
            auto* theme = store.loop (melodyTrack, { "brand" }, i == 0 ? std::vector<std::string> {} : std::vector<std::string> { "chorus" });
            theme->isTheme = true;
            package.samples.push_back (theme);
        }

        // A default sample serves as the sonic logo; collecting candidate names turns it into a
        // sonicSignature event, as the CandidatePartNames test checks.
        Sample logo;
        package.sonicLogo = store.add (logo);
        package.tempo = 120;
        package.introParts = { "intro", "outro" };
        package.climaxParts = { "chorus" };
    }
};

struct Layout
{
    const char* name;
    // Beats at 120 beats per minute, so 2 beats make a second: the spread layout's Sonic Logo at
    // 112 lies inside its 60 s (120 beats).
    std::vector<std::pair<ScorePartType, int32_t>> sections; // type, start in beats
    double duration; // seconds at 120 beats per minute
};

// Edge layouts: every section at beat 0 with duration 0, a piece starting with Build Up and
// holding Silence, ten sections four beats apart, and a 0.6 s video with two sections sharing beat
// 1.
const std::vector<Layout> layouts {
    { "spread", { { startType, 0 }, { buildUpType, 16 }, { climaxType, 32 }, { buildDownType, 64 }, { sonicLogoType, 112 } }, 60.0 },
    { "all at zero", { { startType, 0 }, { buildUpType, 0 }, { climaxType, 0 }, { buildDownType, 0 }, { sonicLogoType, 0 } }, 0.0 },
    { "late start", { { buildUpType, 8 }, { climaxType, 12 }, { climaxType, 20 }, { silenceType, 30 }, { buildDownType, 40 } }, 30.0 },
    { "many", { { startType, 0 }, { climaxType, 4 }, { buildDownType, 8 }, { buildUpType, 12 }, { climaxType, 16 }, { silenceType, 20 }, { climaxType, 24 }, { buildDownType, 28 }, { startType, 32 }, { sonicLogoType, 36 } }, 20.0 },
    { "short video", { { startType, 0 }, { climaxType, 1 }, { sonicLogoType, 1 } }, 0.6 },
};

std::vector<TimeMarker> markersFor (const Layout& layout, const Package& package)
{
    std::vector<TimeMarker> markers;
    for (auto [type, beats] : layout.sections)
    {
        // Each marker gets the package's candidate part names right after creation, as an editor
        // would before filling.
        markers.push_back (marker (type, beats, true));
        collectCandidatePartNames (package, markers.back());
    }
    return markers;
}

// Takes a plain function pointer, so only capture-free lambdas can be passed.
int countIf (const std::vector<Sample*>& samples, bool (*matches) (const Sample&))
{
    const auto counts = [matches] (const Sample* s)
    {
        return matches (*s);
    };
    return static_cast<int> (std::count_if (samples.begin(), samples.end(), counts));
}

// Every rule of the fit test, checked on a finished part.
void expectPartKeepsTheRules (const ScorePart& part, const SamplePool& pool)
{
    const auto type = part.marker.type;
    // Beat 0 is tested on the converted beat count, so any start that rounds to 0.0 counts as at
    // zero.
    const auto atZero = totalBeats (part.marker.scoreTime) == 0.0;
    SCOPED_TRACE ("section type " + std::to_string (type) + " at beat " + std::to_string (totalBeats (part.marker.scoreTime)));

    // A part may hold fewer loops or events than its counts when the pool runs out of fitting
    // samples.
    EXPECT_LE (static_cast<int> (part.loopList.size()), part.loopCount);
    EXPECT_LE (static_cast<int> (part.eventList.size()), part.eventCount);

    // The theme joins the pool and part-name checks but not the loop checks below, since it sits
    // outside loopList.
    auto all = part.loopList;
    all.insert (all.end(), part.eventList.begin(), part.eventList.end());
    if (part.theme != nullptr)
        all.push_back (part.theme);

    for (auto* s : all)
    {
        EXPECT_NE (std::find (pool.begin(), pool.end(), s), pool.end()) << "sample not from the pool";
        // A sample with no part names fits any part, and a part with no name accepts any sample.
        if (! s->parts.empty() && ! part.currentPartName.empty())
        {
            EXPECT_NE (std::find (s->parts.begin(), s->parts.end(), part.currentPartName), s->parts.end());
        }
    }

    for (auto* s : part.loopList)
        EXPECT_TRUE (isLoop (*s));

    std::set<int32_t> eventKinds;
    for (auto* s : part.eventList)
    {
        EXPECT_TRUE (isEvent (*s));
        // insert reports false for a sub-kind already in the set, so each event sub-kind may
        // appear once per part.
        EXPECT_TRUE (eventKinds.insert (s->eventSubType).second) << "two events of one sub-kind";

        if (type == sonicLogoType)
        {
            EXPECT_TRUE (s->eventSubType == crashEvent || s->eventSubType == sonicSignatureEvent);
        }
        else
        {
            EXPECT_NE (s->eventSubType, sonicSignatureEvent);
            // Beat 0 is checked before the last-part rule, so a last part at beat 0 takes risers
            // and fills, not crashes, as the "crash at 0" fit row also shows.
            if (atZero)
            {
                EXPECT_TRUE (s->eventSubType == riserEvent || s->eventSubType == fillEvent);
            }
            else if (part.isLastPart)
            {
                EXPECT_EQ (s->eventSubType, crashEvent);
            }
        }
    }

    // Counting the theme with the loops, a part has at most one bass line and at most one melody.
    const auto withTheme = loopsWithTheme (part);
    EXPECT_LE (countIf (withTheme, [] (const Sample& s)
                        {
                            return isLoopOf (s, bassLineTrack);
                        }),
               1);
    EXPECT_LE (countIf (withTheme, [] (const Sample& s)
                        {
                            return isLoopOf (s, melodyTrack);
                        }),
               1);

    const auto drums = countIf (part.loopList, [] (const Sample& s)
                                {
                                    return isLoopOf (s, drumsTrack);
                                });
    // Integer division: 5 loops allow 2 drums, 3 allow 1 and 1 allows none, as the fit table rows
    // for those counts show.
    EXPECT_LE (drums, part.loopCount / 2);

    if (type == buildDownType)
    {
        EXPECT_EQ (drums, 0);
        EXPECT_EQ (countIf (part.loopList, [] (const Sample& s)
                            {
                                return isLoopOf (s, bassLineTrack);
                            }),
                   0);
    }

    if (type == sonicLogoType)
    {
        EXPECT_TRUE (part.loopList.empty());
        EXPECT_EQ (part.theme, nullptr);
    }

    // No instrument may appear on two loops of one part; the theme is not in loopList, so it does
    // not take part in this check.
    std::set<std::string> instruments;
    for (auto* s : part.loopList)
        for (auto& instrument : s->instruments)
            EXPECT_TRUE (instruments.insert (instrument).second) << "loops share " << instrument;

    // A part takes its name from its marker's candidates and stays unnamed only when there are
    // none.
    if (part.marker.candidatePartNames.empty())
    {
        EXPECT_TRUE (part.currentPartName.empty());
    }
    else
    {
        EXPECT_NE (std::find (part.marker.candidatePartNames.begin(), part.marker.candidatePartNames.end(), part.currentPartName),
                   part.marker.candidatePartNames.end());
    }
}

// Exactly the final part carries the last flag, and start beats never decrease along the list.
void expectSortedAndLastMarked (const std::vector<ScorePart>& parts)
{
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ (parts[i].isLastPart, i + 1 == parts.size());
        if (i > 0)
        {
            EXPECT_LE (totalBeats (parts[i - 1].marker.scoreTime), totalBeats (parts[i].marker.scoreTime));
        }
    }
}

TEST (SectionArrangement, EveryArrangementKeepsTheRules)
{
    RichCatalogue catalogue;

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);

        // A fresh arranger and score every run, so each of the 60 runs per layout is an
        // independent random arrangement.
        for (int run = 0; run < 60; ++run)
        {
            Score score;
            Arranger arranger (120.0, layout.duration, &score);
            const auto markers = markersFor (layout, catalogue.package);
            const auto pool = collectSamplePool (catalogue.package);

            // The last argument true asks for a full rebuild; the RebuildOnlyWhenAskedTo test
            // shows false leaves the parts alone.
            rebuildScoreParts (arranger, pool, markers, true);

            ASSERT_EQ (score.parts.size(), markers.size());
            expectSortedAndLastMarked (score.parts);
            // Parts match markers one to one by id and in marker order.
            for (size_t i = 0; i < markers.size(); ++i)
                EXPECT_EQ (score.parts[i].marker.id, markers[i].id);

            for (const auto& part : score.parts)
                expectPartKeepsTheRules (part, pool);

            // Refilling one section keeps the rules as well.
            const auto index = run % static_cast<int> (markers.size());
            ASSERT_TRUE (arranger.fillPartAt (index, pool));
            expectPartKeepsTheRules (score.parts[static_cast<size_t> (index)], pool);

            // Stops at the first failing run so that one broken rule does not repeat 300 times in
            // the output.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST (SectionArrangement, RichArrangementsUseWhatThePackageOffers)
{
    // Not a rule, but a sign that the fill really fills: over many arrangements of the spread
    // layout, every section type gets loops (except Sonic Logo), events and a theme somewhere.
    RichCatalogue catalogue;
    // Summed per section type over 30 runs; a zero total means the type never received that kind
    // of sample.
    std::map<ScorePartType, int> loops, events, themes;

    for (int run = 0; run < 30; ++run)
    {
        Score score;
        Arranger arranger (120.0, 60.0, &score);
        rebuildScoreParts (arranger, collectSamplePool (catalogue.package), markersFor (layouts[0], catalogue.package), true);

        for (auto& part : score.parts)
        {
            loops[part.marker.type] += static_cast<int> (part.loopList.size());
            events[part.marker.type] += static_cast<int> (part.eventList.size());
            themes[part.marker.type] += part.theme != nullptr ? 1 : 0;
        }
        // Every run of the spread layout has to yield at least one scheduled event.
        EXPECT_FALSE (score.events.empty());
    }

    for (auto type : { startType, buildUpType, climaxType, buildDownType })
    {
        EXPECT_GT (loops[type], 0) << type;
        EXPECT_GT (events[type], 0) << type;
        EXPECT_GT (themes[type], 0) << type;
    }
    // Sonic Logo takes no loops or theme, so only its events are counted.
    EXPECT_GT (events[sonicLogoType], 0);
}

TEST (SectionArrangement, BuildingKeepsExistingPartsAndFollowsTheMarkers)
{
    RichCatalogue catalogue;
    Score score;
    Arranger arranger (120.0, 60.0, &score);
    auto markers = markersFor (layouts[0], catalogue.package);
    const auto pool = collectSamplePool (catalogue.package);
    rebuildScoreParts (arranger, pool, markers, true);

    // A full copy of the parts, to compare the contents of every surviving section after the
    // rebuild.
    const auto before = score.parts;

    // Build Down moves to the front, Climax goes, a Silence section comes at the end.
    markers[3].scoreTime = scoreTimeFromBeats (8);
    markers[3].usesTheme = false;
    const auto removedId = markers[2].id;
    // Erasing index 2 removes the Climax; its id must not come back as a part.
    markers.erase (markers.begin() + 2);
    markers.push_back (marker (silenceType, 116));
    // After sorting the order is Start 0, Build Down 8, Build Up 16, Sonic Logo 112, Silence 116,
    // so the parts must reorder, drop one, and add one.
    std::stable_sort (markers.begin(), markers.end(), [] (auto& a, auto& b)
                      {
                          return a.scoreTime < b.scoreTime;
                      });

    // buildScoreParts without the rebuild flag has to align the parts to the markers while keeping
    // what existing parts hold.
    buildScoreParts (arranger, pool, markers);

    ASSERT_EQ (score.parts.size(), markers.size());
    expectSortedAndLastMarked (score.parts);

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& part = score.parts[i];
        EXPECT_EQ (part.marker.id, markers[i].id);
        EXPECT_EQ (part.marker.scoreTime, markers[i].scoreTime);
        EXPECT_EQ (part.marker.usesTheme, markers[i].usesTheme);
        EXPECT_NE (part.marker.id, removedId);

        const auto old = std::find_if (before.begin(), before.end(), [&] (const ScorePart& p)
                                       {
                                           return p.marker.id == part.marker.id;
                                       });
        // Only sections that existed before are compared; the new Silence part has nothing to
        // keep.
        if (old != before.end())
        {
            // Even the moved Build Down, whose theme flag changed, keeps its loops, events, theme
            // and name.
            EXPECT_EQ (part.loopList, old->loopList);
            EXPECT_EQ (part.eventList, old->eventList);
            EXPECT_EQ (part.theme, old->theme);
            EXPECT_EQ (part.currentPartName, old->currentPartName);
        }
    }
}

// Whether a build changed the parts decides whether an edit renders and records anything.
TEST (SectionArrangement, BuildingTellsWhetherItChangedTheParts)
{
    RichCatalogue catalogue;
    Score score;
    Arranger arranger (120.0, 60.0, &score);
    const auto markers = markersFor (layouts[0], catalogue.package);
    const auto pool = collectSamplePool (catalogue.package);
    rebuildScoreParts (arranger, pool, markers, true);
    // Each case starts from this copy so that one case's build does not affect the next.
    const auto arranged = score;
    // False right after a full rebuild, since marker and part already agree.
    EXPECT_FALSE (buildScoreParts (arranger, pool, markers)) << "the parts follow the markers already";

    const struct
    {
        const char* name;
        std::function<void (std::vector<TimeMarker>&, Score&)> change;
    } cases[] = {
        { "a section moved", [] (std::vector<TimeMarker>& m, Score&)
          {
              // The Sonic Logo moves one beat, from 112 to 113.
              m[4].scoreTime = scoreTimeFromBeats (113);
          } },
        { "a section retyped", [] (std::vector<TimeMarker>& m, Score&)
          {
              m[1].type = silenceType;
          } },
        { "a brand melody switched", [] (std::vector<TimeMarker>& m, Score&)
          {
              m[3].usesTheme = ! m[3].usesTheme;
          } },
        { "other candidate names", [] (std::vector<TimeMarker>& m, Score&)
          {
              m[2].candidatePartNames = { "bridge" };
          } },
        { "a section added", [] (std::vector<TimeMarker>& m, Score&)
          {
              m.push_back (marker (silenceType, 116));
          } },
        { "a section removed", [] (std::vector<TimeMarker>& m, Score&)
          {
              m.erase (m.begin() + 2);
          } },
        { "parts out of order", [] (std::vector<TimeMarker>&, Score& s)
          {
              // Markers stay as they are but the parts are reversed, which also counts as a change
              // to repair.
              std::reverse (s.parts.begin(), s.parts.end());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        score = arranged;
        auto changed = markers;
        c.change (changed, score);
        EXPECT_TRUE (buildScoreParts (arranger, pool, changed));
        // A second build on the same markers must find nothing left to do.
        EXPECT_FALSE (buildScoreParts (arranger, pool, changed)) << "in line after the first build";
    }
}

TEST (SectionArrangement, PartsAtOnePositionKeepTheOrderOfTheirMarkers)
{
    // A video of length 0: every section at position 0. Part i must stay the part of marker i
    // through any number of builds, so that refilling section i refills the right part.
    RichCatalogue catalogue;
    Score score;
    // Duration 0 with every section at beat 0, so start times cannot decide the order.
    Arranger arranger (120.0, 0.0, &score);
    auto markers = markersFor (layouts[1], catalogue.package);
    const auto pool = collectSamplePool (catalogue.package);
    rebuildScoreParts (arranger, pool, markers, true);

    // The parts arrive in another order, as they might after a file was read or sections were
    // moved back and forth.
    std::reverse (score.parts.begin(), score.parts.end());

    for (int round = 0; round < 3; ++round)
    {
        // Each round must put part i back under marker i, whatever order the parts arrived in.
        buildScoreParts (arranger, pool, markers);

        for (size_t i = 0; i < markers.size(); ++i)
            EXPECT_EQ (score.parts[i].marker.id, markers[i].id) << "round " << round << ", section " << i;

        EXPECT_TRUE (score.parts.back().isLastPart);
    }

    // Refilling section 2 (Climax) changes that part and no other.
    const auto before = score.parts;
    ASSERT_TRUE (arranger.fillPartAt (2, pool));
    EXPECT_EQ (score.parts[2].marker.type, climaxType);
    for (size_t i = 0; i < markers.size(); ++i)
    {
        if (i != 2)
        {
            // Only loop lists are compared for the other parts; part 2 is expected to have been
            // refilled in place.
            EXPECT_EQ (score.parts[i].loopList, before[i].loopList);
        }
    }
}

TEST (SectionArrangement, PartAtGivesNoneOutsideTheList)
{
    SampleStore store;
    Score score;
    Arranger arranger (120.0, 10.0, &score);
    // An empty pool still gives one empty part per marker.
    rebuildScoreParts (arranger, {}, { marker (startType, 0), marker (buildUpType, 4), marker (sonicLogoType, 8) }, true);
    ASSERT_EQ (score.parts.size(), 3u);

    // Negative indices, the first index past the end and both int32 extremes must all miss without
    // wrapping around.
    for (auto index : { std::numeric_limits<int32_t>::min(), -2, -1, 3, 4, std::numeric_limits<int32_t>::max() })
    {
        EXPECT_EQ (arranger.partAt (index), nullptr) << index;
        EXPECT_FALSE (arranger.fillPartAt (index, {})) << index;
    }

    for (int32_t index = 0; index < 3; ++index)
        EXPECT_EQ (arranger.partAt (index), &score.parts[static_cast<size_t> (index)]);

    // An arranger with no score must answer null and let scheduling and builds return without
    // doing anything.
    Arranger withoutScore (120.0, 10.0, nullptr);
    EXPECT_EQ (withoutScore.partAt (0), nullptr);
    EXPECT_EQ (withoutScore.nextEvent(), nullptr);
    withoutScore.scheduleEvents();
    rebuildScoreParts (withoutScore, {}, { marker (startType, 0) }, true);
    buildScoreParts (withoutScore, {}, { marker (startType, 0) });
}

TEST (SectionArrangement, RebuildOnlyWhenAskedTo)
{
    RichCatalogue catalogue;
    Score score;
    Arranger arranger (120.0, 60.0, &score);
    rebuildScoreParts (arranger, collectSamplePool (catalogue.package), markersFor (layouts[0], catalogue.package), true);
    const auto parts = score.parts.size();
    const auto events = score.events.size();

    // With the flag false, a different marker list leaves both the part count and the event count
    // untouched.
    rebuildScoreParts (arranger, collectSamplePool (catalogue.package), { marker (startType, 0) }, false);
    EXPECT_EQ (score.parts.size(), parts);
    EXPECT_EQ (score.events.size(), events);
}

TEST (SectionArrangement, AnEmptyPackageGivesEmptyPartsWithPackageNames)
{
    Package package;
    package.introParts = { "intro" };
    package.climaxParts = { "drop" };
    SampleStore store;
    package.sonicLogo = store.add (Sample {});

    // Candidate names come from the package alone, as the pool is empty and its samples name no
    // parts.
    std::vector<TimeMarker> markers { marker (startType, 0), marker (buildUpType, 4), marker (climaxType, 8),
                                      marker (buildDownType, 12), marker (sonicLogoType, 16), marker (silenceType, 20) };
    for (auto& m : markers)
        collectCandidatePartNames (package, m);

    Score score;
    Arranger arranger (120.0, 12.0, &score);
    rebuildScoreParts (arranger, {}, markers, true);

    // Start and Build Down take the intro name, Climax the climax name; the other types draw their
    // names from samples, of which there are none here.
    const std::vector<std::string> expectedNames { "intro", "", "drop", "intro", "", "" };
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& part = score.parts[i];
        EXPECT_EQ (part.currentPartName, expectedNames[i]) << i;
        EXPECT_EQ (part.theme, nullptr);
        EXPECT_TRUE (part.loopList.empty());
        EXPECT_TRUE (part.eventList.empty());
    }
    // No samples means no events are scheduled either.
    EXPECT_TRUE (score.events.empty());
}

TEST (CandidatePartNames, FollowTheSectionTypeAndThePackage)
{
    SampleStore store;
    // Each package gets chord loops with the given part names and its own sonic logo.
    auto withNames = [&store] (std::vector<std::string> intro, std::vector<std::string> climax, std::vector<std::vector<std::string>> sampleParts)
    {
        Package p;
        p.introParts = std::move (intro);
        p.climaxParts = std::move (climax);
        for (auto& parts : sampleParts)
            p.samples.push_back (store.loop (chordsTrack, {}, parts));
        p.sonicLogo = store.add (Sample {});
        return p;
    };

    using Names = std::vector<std::string>;
    const auto full = withNames ({ "in" }, { "drop" }, { { "a", "in" }, { "b", "drop" }, { "c" }, { "a", "d" } });
    const auto noIntro = withNames ({}, { "drop" }, { { "a", "in" }, { "b", "drop" }, { "c" }, { "a", "d" } });
    const auto noClimax = withNames ({ "in" }, {}, { { "a", "in" }, { "b", "drop" }, { "c" }, { "a", "d" } });
    const auto fewNames = withNames ({ "in" }, { "drop" }, { { "a", "drop" }, { "in" } });
    const auto onlyPackageNames = withNames ({ "in" }, { "drop" }, { { "in", "drop" }, { "drop" }, { "in" }, { "in", "drop", "x", "y" } });

    struct Row
    {
        const Package* package;
        ScorePartType type;
        Names expected;
    };

    // Rows show the rules: Start and Build Down use introParts and Climax uses climaxParts when
    // these are non-empty; every other case lists the sample names in first-seen order without
    // duplicates, leaving out the package's intro and climax names. In fewNames, leaving them out
    // would keep only a, so all three names are kept; in onlyPackageNames two remain (x, y), and
    // those are used.
    const std::vector<Row> rows {
        { &full, startType, { "in" } },
        { &full, buildDownType, { "in" } },
        { &full, climaxType, { "drop" } },
        { &full, buildUpType, { "a", "b", "c", "d" } },
        { &full, sonicLogoType, { "a", "b", "c", "d" } },
        { &noIntro, startType, { "a", "in", "b", "c", "d" } },
        { &noIntro, climaxType, { "drop" } },
        { &noClimax, buildUpType, { "a", "in", "b", "drop", "c", "d" } },
        { &noClimax, climaxType, { "a", "in", "b", "drop", "c", "d" } },
        { &noClimax, startType, { "in" } },
        { &fewNames, buildUpType, { "a", "drop", "in" } },
        { &onlyPackageNames, silenceType, { "x", "y" } },
    };

    for (const auto& row : rows)
    {
        // The marker starts with the name stale, so every row also checks that collecting replaces
        // the list instead of adding to it.
        auto m = marker (row.type, 4, false, { "stale" });
        collectCandidatePartNames (*row.package, m);
        EXPECT_EQ (m.candidatePartNames, row.expected) << "type " << row.type;
    }

    // Collecting the names turned each package's sonic logo into a sonicSignature event.
    EXPECT_EQ (full.sonicLogo->type, eventSample);
    EXPECT_EQ (full.sonicLogo->eventSubType, sonicSignatureEvent);
}

// Each row builds a part by hand and asks whether one sample fits it; eventCount is fixed at 2, so
// no row is refused for a full event list.
TEST (FitTest, Table)
{
    SampleStore store;
    auto* drums = store.loop (drumsTrack, { "kick" });
    auto* drums2 = store.loop (drumsTrack, { "snare" });
    auto* drums3 = store.loop (drumsTrack, { "hat" });
    auto* bass = store.loop (bassLineTrack, { "bass" });
    auto* bass2 = store.loop (bassLineTrack, { "sub" });
    auto* melody = store.loop (melodyTrack, { "lead" });
    auto* melody2 = store.loop (melodyTrack, { "flute" });
    auto* chords = store.loop (chordsTrack, { "piano" });
    auto* chords2 = store.loop (chordsTrack, { "organ" });
    // Kick with a capital differs from the lowercase kick loop, so instrument names are compared
    // exactly.
    auto* kickUpper = store.loop (chordsTrack, { "Kick" });
    auto* kickChords = store.loop (chordsTrack, { "pad", "kick" });
    auto* verseOnly = store.loop (chordsTrack, { "guitar" }, { "verse" });
    auto* crash = store.event (crashEvent);
    auto* riser = store.event (riserEvent);
    auto* fill = store.event (fillEvent);
    auto* phrase = store.event (phraseEvent);
    auto* signature = store.event (sonicSignatureEvent);
    // A default sample with no kind counts as an event, and a second one is refused like any
    // repeated sub-kind.
    auto* unknownKind = store.add (Sample {});

    struct Row
    {
        const char* what;
        ScorePartType type;
        int32_t beats;
        bool last;
        int32_t loopCount;
        std::vector<Sample*> loops;
        Sample* theme;
        std::vector<Sample*> events;
        std::string name;
        Sample* sample;
        bool fits;
    };

    const std::vector<Row> rows {
        { "second bassLine", buildUpType, 4, false, 5, { bass }, nullptr, {}, "", bass2, false },
        { "second melody", buildUpType, 4, false, 5, { melody }, nullptr, {}, "", melody2, false },
        { "melody beside a melody theme", buildUpType, 4, false, 5, {}, melody, {}, "", melody2, false },
        { "second chords", buildUpType, 4, false, 5, { chords }, nullptr, {}, "", chords2, true },
        { "named sample, other name", buildUpType, 4, false, 5, {}, nullptr, {}, "chorus", verseOnly, false },
        { "named sample, its name", buildUpType, 4, false, 5, {}, nullptr, {}, "verse", verseOnly, true },
        { "named sample, no name yet", buildUpType, 4, false, 5, {}, nullptr, {}, "", verseOnly, true },
        { "any-part sample, a name", buildUpType, 4, false, 5, {}, nullptr, {}, "chorus", chords, true },
        { "third drums of 5 loops", climaxType, 4, false, 5, { drums, drums2 }, nullptr, {}, "", drums3, false },
        { "second drums of 5 loops", climaxType, 4, false, 5, { drums }, nullptr, {}, "", drums2, true },
        { "drums of 3 loops", startType, 4, false, 3, { drums }, nullptr, {}, "", drums2, false },
        { "drums of 1 loop", startType, 4, false, 1, {}, nullptr, {}, "", drums, false },
        { "shared instrument", buildUpType, 4, false, 5, { drums }, nullptr, {}, "", kickChords, false },
        { "instrument names are case-sensitive", buildUpType, 4, false, 5, { drums }, nullptr, {}, "", kickUpper, true },
        { "theme's instrument does not count", buildUpType, 4, false, 5, {}, kickChords, {}, "", drums, true },
        { "drums in Build Down", buildDownType, 4, false, 3, {}, nullptr, {}, "", drums, false },
        { "bassLine in Build Down", buildDownType, 4, false, 3, {}, nullptr, {}, "", bass, false },
        { "chords in Build Down", buildDownType, 4, false, 3, {}, nullptr, {}, "", chords, true },
        { "crash in Sonic Logo", sonicLogoType, 4, true, 0, {}, nullptr, {}, "", crash, true },
        { "signature in Sonic Logo at 0", sonicLogoType, 0, false, 0, {}, nullptr, {}, "", signature, true },
        { "riser in Sonic Logo", sonicLogoType, 4, false, 0, {}, nullptr, {}, "", riser, false },
        { "signature elsewhere", buildUpType, 4, false, 5, {}, nullptr, {}, "", signature, false },
        { "riser at 0", startType, 0, false, 3, {}, nullptr, {}, "", riser, true },
        { "fill at 0", startType, 0, false, 3, {}, nullptr, {}, "", fill, true },
        { "crash at 0", startType, 0, true, 3, {}, nullptr, {}, "", crash, false },
        { "phrase in the middle", buildUpType, 4, false, 5, {}, nullptr, {}, "", phrase, true },
        { "phrase in the last section", buildUpType, 4, true, 5, {}, nullptr, {}, "", phrase, false },
        { "crash in the last section", buildUpType, 4, true, 5, {}, nullptr, {}, "", crash, true },
        { "second crash", buildUpType, 4, false, 5, {}, nullptr, { crash }, "", store.event (crashEvent), false },
        { "unknown kind is an event", buildUpType, 4, false, 5, {}, nullptr, {}, "", unknownKind, true },
        { "second unknown kind", buildUpType, 4, false, 5, {}, nullptr, { unknownKind }, "", store.add (Sample {}), false },
        { "loops do not limit events", buildUpType, 4, false, 5, { drums, chords }, nullptr, {}, "", phrase, true },
    };

    for (const auto& row : rows)
    {
        // The counts, lists, theme and name that makeScorePart set are all overwritten with the
        // row's values.
        auto part = makeScorePart (marker (row.type, row.beats));
        part.isLastPart = row.last;
        part.loopCount = row.loopCount;
        part.eventCount = 2;
        part.loopList = row.loops;
        part.theme = row.theme;
        part.eventList = row.events;
        part.currentPartName = row.name;

        EXPECT_EQ (sampleFitsPart (part, *row.sample), row.fits) << row.what;
    }
}

TEST (FitTest, TryAddAndTrySetThemeReportWhatTheyDid)
{
    SampleStore store;
    auto part = makeScorePart (marker (buildUpType, 4));
    // One loop and one event allow room for a single sample of each kind.
    part.loopCount = 1;
    part.eventCount = 1;

    // A null sample is refused and added nowhere.
    EXPECT_FALSE (tryAdd (part, nullptr));
    EXPECT_TRUE (tryAdd (part, store.loop (chordsTrack, { "piano" })));
    EXPECT_FALSE (tryAdd (part, store.loop (chordsTrack, { "organ" }))) << "the loop list is full";
    EXPECT_EQ (part.loopList.size(), 1u);
    EXPECT_FALSE (tryAdd (part, store.event (sonicSignatureEvent))) << "fails the fit test";
    EXPECT_TRUE (tryAdd (part, store.event (phraseEvent)));
    EXPECT_FALSE (tryAdd (part, store.event (crashEvent))) << "the part is full";

    auto* melody = store.loop (melodyTrack, { "lead" });
    // With one loop allowed the drum limit is 1 / 2 = 0, so even a drum theme fails.
    EXPECT_FALSE (trySetTheme (part, store.loop (drumsTrack, {}))) << "fails the fit test (drums limit)";
    EXPECT_TRUE (trySetTheme (part, melody));
    // Once a theme is set it is kept, even when another loop would fit.
    EXPECT_FALSE (trySetTheme (part, store.loop (chordsTrack, { "pad" }))) << "a theme is set";
    EXPECT_EQ (part.theme, melody);
}

TEST (PartNamePick, DiscardsValuesBelowTheThreshold)
{
    struct Row
    {
        size_t names;
        std::deque<int> script;
        size_t index;
        int draws;
    };

    // The threshold is 2^32 mod n: 1 for 3 and 5 names, 4 for 6 and 7, 0 for 2 and 4.
    const std::vector<Row> rows {
        { 0, {}, 0, 0 },
        { 1, {}, 0, 0 },
        { 2, { 0 }, 0, 1 },
        { 2, { 5 }, 1, 1 },
        { 3, { 0, 0, 4 }, 1, 3 },
        { 3, { 1 }, 1, 1 },
        { 4, { 0 }, 0, 1 },
        { 5, { 0, 7 }, 2, 2 },
        { 6, { 3, 2, 4 }, 4, 3 },
        { 7, { 1, 2, 3, 11 }, 4, 4 },
        { 7, { 4 }, 4, 1 },
    };

    // Each draw below the threshold is thrown away; the first one at or above it gives value mod
    // n. With 3 names, 0 and 0 are rejected and 4 gives index 1 on the third draw; with 7 names,
    // 1, 2 and 3 are rejected and 11 gives 4. Zero or one name draws nothing and returns 0.
    for (const auto& row : rows)
    {
        ScriptedRand rand (row.script);
        EXPECT_EQ (pickPartNameIndex (row.names), row.index) << row.names << " names";
        EXPECT_EQ (rand.draws, row.draws) << row.names << " names";
    }
}

TEST (PartNamePick, OnlyClimaxDrawsCounts)
{
    struct Row
    {
        ScorePartType type;
        int loops;
        int events;
        int draws;
    };

    const std::vector<Row> rows {
        { startType, 3, 1, 0 },
        { buildUpType, 5, 2, 0 },
        { climaxType, 5 + 10 % 4, 2, 1 },
        { buildDownType, 3, 2, 0 },
        { sonicLogoType, 0, 2, 0 },
        { silenceType, 0, 2, 0 },
    };

    for (const auto& row : rows)
    {
        // Every row gets the value 10, but only Climax uses it: 5 + 10 mod 4 = 7 loops from one
        // draw.
        ScriptedRand rand ({ 10 });
        const auto part = makeScorePart (marker (row.type, 0));
        EXPECT_EQ (part.loopCount, row.loops) << row.type;
        EXPECT_EQ (part.eventCount, row.events) << row.type;
        EXPECT_EQ (rand.draws, row.draws) << row.type;
        EXPECT_EQ (sectionTemplateAt (row.type).loopCount, row.loops) << "the drawn count is kept in the table";
    }

    // A type beyond the section table makes makeScorePart throw std::out_of_range.
    EXPECT_THROW (makeScorePart (marker (6, 0)), std::out_of_range);
}

TEST (PartNamePick, FiveTriesToDifferFromTheNeighbours)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> names;
        std::deque<int> script;
        std::string expected;
        int draws;
    };

    // The neighbours are named "A" (before) and "B" (after).
    const std::vector<Row> rows {
        { "two names, both taken", { "A", "B" }, { 0, 1, 0, 1, 0, 1 }, "A", 5 },
        { "two names, both taken, last pick stays", { "A", "B" }, { 0, 1, 0, 0, 1, 0 }, "B", 5 },
        { "a free name on the third try", { "A", "B", "C" }, { 3, 4, 0, 2 }, "C", 4 },
        { "one name, taken", { "A" }, {}, "A", 0 },
        { "no names", {}, {}, "", 0 },
    };

    // Each draw maps to a name; a name equal to either neighbour's counts as a try, and after five
    // tries the last pick is kept. In the third row, 3 gives A and 4 gives B, 0 is below the
    // threshold of 1 for three names and is drawn again, and 2 gives C: three tries and four
    // draws.
    for (const auto& row : rows)
    {
        Score score;
        Arranger arranger (120.0, 12.0, &score);
        score.parts = { makeScorePart (marker (buildUpType, 0)), makeScorePart (marker (buildUpType, 4, false, row.names)),
                        makeScorePart (marker (buildUpType, 8)) };
        score.parts[0].currentPartName = "A";
        score.parts[2].currentPartName = "B";

        ScriptedRand rand (row.script);
        // The empty pool leaves the name pick as the only source of draws.
        fillScorePart (arranger, score.parts[1], {});
        EXPECT_EQ (score.parts[1].currentPartName, row.expected) << row.what;
        EXPECT_EQ (rand.draws, row.draws) << row.what;
    }
}

TEST (PartNamePick, ANewPartAvoidsOnlyTheLastPartsName)
{
    Score score;
    Arranger arranger (120.0, 12.0, &score);
    auto first = marker (buildUpType, 0);
    auto last = marker (buildUpType, 8);
    score.parts = { makeScorePart (first), makeScorePart (last) };
    score.parts[0].currentPartName = "A";
    score.parts[1].currentPartName = "B";

    // The new section lies between the two, but while it is filled the last part in the list
    // is its only neighbour: "B" is refused, "A" taken although the section before it is "A".
    const auto added = marker (buildUpType, 4, false, { "A", "B" });
    // Two names give a threshold of 0, so 1 picks B, which is refused, and 0 picks A.
    ScriptedRand rand ({ 1, 0 });
    buildScoreParts (arranger, {}, { first, added, last });

    ASSERT_EQ (score.parts.size(), 3u);
    EXPECT_EQ (score.parts[1].marker.id, added.id);
    EXPECT_EQ (score.parts[1].currentPartName, "A");
    EXPECT_EQ (rand.draws, 2);
}

TEST (FillAttempts, RetryOnlyWhileTheRefillSoundsTheSame)
{
    SampleStore store;
    // Start sections take three loops, so a pool of exactly three loops gives the same set on
    // every attempt.
    const SamplePool threeLoops { store.loop (chordsTrack, { "a" }), store.loop (chordsTrack, { "b" }), store.loop (chordsTrack, { "c" }) };
    const SamplePool eightLoops { store.loop (chordsTrack, { "d" }), store.loop (chordsTrack, { "e" }), store.loop (chordsTrack, { "f" }),
                                  store.loop (chordsTrack, { "g" }), store.loop (chordsTrack, { "h" }), store.loop (chordsTrack, { "i" }),
                                  store.loop (chordsTrack, { "j" }), store.loop (chordsTrack, { "k" }) };
    const std::vector<Sample*> others { store.loop (chordsTrack, { "x" }), store.loop (chordsTrack, { "y" }), store.loop (chordsTrack, { "z" }) };

    struct Row
    {
        const char* what;
        ScorePartType type;
        std::vector<Sample*> before;
        SamplePool pool;
        int attempts;
        int randDraws;
    };

    // Attempts stop as soon as the loop set differs from before, but at most 10 are made; more
    // loops than before count as a difference, and a part without loops stops after one.
    const std::vector<Row> rows {
        { "first fill", startType, {}, threeLoops, 1, 0 },
        { "same loops every time", startType, threeLoops, threeLoops, 10, 0 },
        { "earlier loops are gone", startType, others, threeLoops, 1, 0 },
        { "more loops than before", startType, { threeLoops[0], threeLoops[1] }, threeLoops, 1, 0 },
        { "a part without loops", sonicLogoType, {}, threeLoops, 1, 0 },
        { "Climax draws its counts on every attempt", climaxType, eightLoops, eightLoops, 10, 10 },
    };

    for (const auto& row : rows)
    {
        Score score;
        Arranger arranger (120.0, 12.0, &score);
        score.parts = { makeScorePart (marker (row.type, 4)) };
        score.parts[0].loopList = row.before;

        // Per the comment, each Climax attempt draws a count of 8, so it takes all eight loops,
        // matches its previous list and uses all 10 attempts with one draw each.
        ScriptedRand rand ({}, 3); // a Climax takes 5 + 3 = 8 loops
        // CountingSeeds counts the fill attempts made while it is alive.
        CountingSeeds seeds;
        fillScorePart (arranger, score.parts[0], row.pool);
        EXPECT_EQ (seeds.count, row.attempts) << row.what;
        EXPECT_EQ (rand.draws, row.randDraws) << row.what;
    }
}

TEST (ClimaxOrder, ALoopWithAKickComesFirst)
{
    SampleStore store;
    // Only one loop in the pool has a kick, among nine others, so it coming first in 30 random
    // runs means it is put first and not drawn by chance.
    const SamplePool pool { store.loop (chordsTrack, { "piano" }), store.loop (chordsTrack, { "organ" }), store.loop (bassLineTrack, { "bass" }),
                            store.loop (chordsTrack, { "strings" }), store.loop (drumsTrack, { "hat", "kick" }), store.loop (chordsTrack, { "pad" }),
                            store.loop (chordsTrack, { "guitar" }), store.loop (chordsTrack, { "harp" }), store.loop (chordsTrack, { "brass" }),
                            store.loop (chordsTrack, { "choir" }) };

    for (int run = 0; run < 30; ++run)
    {
        Score score;
        Arranger arranger (120.0, 12.0, &score);
        score.parts = { makeScorePart (marker (climaxType, 4)) };

        fillScorePart (arranger, score.parts[0], pool);
        ASSERT_FALSE (score.parts[0].loopList.empty());
        EXPECT_TRUE (hasInstrument (*score.parts[0].loopList.front(), "kick"));
    }
}

} // namespace
} // namespace orlavo

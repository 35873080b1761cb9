/*
 * Tests how a Project is written with toJson and read with loadFromJson against an AssetLibrary
 * filled from the test catalogue. They cover the default text, exact round trips, the fraction
 * keys, how loose values are coerced and which values make a file unreadable. They also cover
 * package selection, stable sorting of sections and deep copies. Two helpers compare projects by
 * their compact text and by the addresses of their markers. Together they show that a failed read
 * leaves the project's text and marker objects exactly as they were, while a successful read
 * replaces every marker.
 */
#include "model/AssetLibrary.h"
#include "model/JsonValues.h"
#include "model/Project.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace orlavo
{
namespace
{

namespace tc = testcatalogue;

// Compares whole projects through one compact text, so a single equality checks every key; the
// expected strings show the keys in sorted order.
std::string textOf (const Project& project)
{
    return toCompactText (project.toJson());
}

// Collects the raw marker pointers so a test can tell whether a read or a copy built new
// TimeMarker objects or kept existing ones.
std::vector<const TimeMarker*> addressesOf (const Project& project)
{
    std::vector<const TimeMarker*> addresses;

    for (const auto& marker : project.sections)
        addresses.push_back (marker.get());

    return addresses;
}

// A file with three sections, two events and two parts over the standard catalogue's package 3.
nlohmann::json validFile()
{
    // Parsed afresh on each call, so each row of a table edits its own copy. A position of "" is
    // bar 0 beat 0, and positions read as bar.beat with four beats a bar: "2.1" is 2 × 4 + 1 = 9
    // beats. Two parts over three sections keeps the part count within the section count.
    return nlohmann::json::parse (R"({
        "packageId": 3,
        "videoUrl": "file:///tmp/clip%20one.mp4",
        "sections": [
            { "timeMarker": { "type": "Start", "scoreTime": "", "usesTheme": false } },
            { "timeMarker": { "type": "Climax", "scoreTime": "2.1", "usesTheme": true } },
            { "timeMarker": { "type": "Sonic Logo", "scoreTime": "6.0", "usesTheme": false } }
        ],
        "score": {
            "events": [
                { "start": "", "length": "1.2", "fadeOutTime": "", "audioFileId": 3 },
                { "start": "2.1", "length": "0.3", "fadeOutTime": "0.1", "audioFileId": 4 }
            ],
            "parts": [
                { "theme": -1, "loopList": [1, 2], "eventList": [3], "currentPartName": "intro", "loopCount": 2, "eventCount": 1 },
                { "theme": 1, "loopList": null, "eventList": [4, 3], "currentPartName": "climax", "loopCount": 0, "eventCount": 2 }
            ]
        }
    })");
}

// Fills the library with the standard catalogue before each test, so package() and the reader can
// resolve package and sample ids.
class ProjectFile : public testing::Test
{
protected:
    void SetUp() override { tc::fillStandard (library); }

    Package* package (int id) { return library.findPackageById (id); }

    AssetLibrary library;
};

// A new project holds the five default sections, all at position "", with packageId −1, null
// events and parts, and an empty video URL.
TEST (Project, DefaultProjectText)
{
    Project project;
    EXPECT_EQ (textOf (project),
               R"({"packageId":-1,"score":{"events":null,"parts":null},"sections":[)"
               R"({"timeMarker":{"scoreTime":"","type":"Start","usesTheme":false}},)"
               R"({"timeMarker":{"scoreTime":"","type":"Build Up","usesTheme":false}},)"
               R"({"timeMarker":{"scoreTime":"","type":"Climax","usesTheme":false}},)"
               R"({"timeMarker":{"scoreTime":"","type":"Build Down","usesTheme":false}},)"
               R"({"timeMarker":{"scoreTime":"","type":"Sonic Logo","usesTheme":false}}],"videoUrl":""})");

    ASSERT_EQ (project.sectionCount(), 5);

    // Starts at 1 so each section's id can be checked against the one before it: the ids rise by
    // exactly one.
    for (size_t i = 1; i < project.sections.size(); ++i)
        EXPECT_EQ (project.sections[i]->id, project.sections[i - 1]->id + 1);
}

// An empty section list and empty part lists are written as null, not as empty arrays, and a fresh
// part writes theme −1 and counts of 0.
TEST (Project, NoSectionsAndEmptyListsAreNull)
{
    Project project;
    project.clearSections();
    ScorePart part;
    part.currentPartName = "intro";
    project.score.parts.push_back (part);

    EXPECT_EQ (textOf (project),
               R"({"packageId":-1,"score":{"events":null,"parts":[{"currentPartName":"intro","eventCount":0,)"
               R"("eventList":null,"loopCount":0,"loopList":null,"theme":-1}]},"sections":null,"videoUrl":""})");
}

// Reads every kind of value from the valid file, then checks that writing and reading again gives
// the same text.
TEST_F (ProjectFile, ReadsEveryValueAndWritesTheSameTextBack)
{
    Project project;
    ASSERT_TRUE (project.loadFromJson (validFile(), library).wasOk());

    ASSERT_EQ (project.sectionCount(), 3);
    EXPECT_EQ (project.sections[1]->type, climaxType);
    EXPECT_EQ (project.sections[1]->scoreTime, (ScoreTime { 2, 1, 0.0 }));
    EXPECT_TRUE (project.sections[1]->usesTheme);
    EXPECT_EQ (project.videoUrl.toString (true), "file:///tmp/clip%20one.mp4");
    EXPECT_EQ (project.packageId, 3);

    ASSERT_EQ (project.score.events.size(), 2u);
    EXPECT_EQ (project.score.events[0].sample->id, 3);
    EXPECT_EQ (project.score.events[0].length, (ScoreTime { 1, 2, 0.0 }));
    EXPECT_EQ (project.score.events[1].fadeOutTime, (ScoreTime { 0, 1, 0.0 }));

    ASSERT_EQ (project.score.parts.size(), 2u);
    const auto& first = project.score.parts[0];
    // Theme −1 in the file resolves to no sample.
    EXPECT_EQ (first.theme, nullptr);
    ASSERT_EQ (first.loopList.size(), 2u);
    EXPECT_EQ (first.loopList[1]->id, 2);
    // Each part takes the marker of the section at the same index.
    EXPECT_EQ (first.marker.id, project.sections[0]->id);
    // Only the second of two parts can be the last part.
    EXPECT_FALSE (first.isLastPart);
    const auto& second = project.score.parts[1];
    ASSERT_NE (second.theme, nullptr);
    EXPECT_EQ (second.theme->id, 1);
    EXPECT_TRUE (second.loopList.empty());
    EXPECT_EQ (second.marker.id, project.sections[1]->id);
    EXPECT_EQ (second.eventCount, 2);

    // The written text must match the file's own compact text, so reader and writer agree on ""
    // for zero positions and null for an empty loopList.
    const auto text = textOf (project);
    Project again;
    ASSERT_TRUE (again.loadFromJson (nlohmann::json::parse (text), library).wasOk());
    EXPECT_EQ (textOf (again), text);
    EXPECT_EQ (text, toCompactText (validFile()));
}

// Checks that sub-beat fractions are kept beside the bar.beat texts and come back bit for bit.
TEST_F (ProjectFile, FractionsTravelBesideTheWholeBeatTextsAndReadBackExactly)
{
    Project project;
    project.clearSections();
    auto marker = makeTimeMarker (climaxType, "Climax");
    marker->scoreTime = { 2, 1, 0.0 };
    project.addSection (std::move (marker));
    project.packageId = 3;

    // Fractions as scheduling makes them (a cut at a transient, fades of 1/16 and 1/8 beat) and
    // doubles whose shortest text is long or tiny.
    const double fractions[] = { 0.5, 0.0625, 0.125, 1.0 / 3.0, 0.1 + 0.2, std::nextafter (1.0, 0.0), 5e-324, 2.2675736961451248e-05 };

    // Each event starts at {0, 2, f}, lasts {1, 0, f} and fades for {0, 0, f}; the brace order is
    // start, length, sample, fade.
    for (const auto fraction : fractions)
        project.score.events.push_back ({ { 0, 2, fraction }, { 1, 0, fraction }, library.findSampleById (3), { 0, 0, fraction } });

    // An event with no fractions, to check that no fraction keys are written for it.
    project.score.events.push_back ({ { 3, 1, 0.0 }, { 0, 3, 0.0 }, library.findSampleById (4), {} });

    // The texts stay whole beats, as a reader that knows only them expects; the fractions come
    // under keys of their own, and only where they are not 0.
    const auto json = project.toJson();
    const auto& first = json["score"]["events"][0];
    EXPECT_EQ (json["sections"][0]["timeMarker"]["scoreTime"], "2.1");
    EXPECT_EQ (first["start"], "0.2");
    EXPECT_EQ (first["length"], "1.0");
    // A fade of whole part zero is written as "" even though it carries a fraction.
    EXPECT_EQ (first["fadeOutTime"], "");
    EXPECT_EQ (first["lengthFraction"], 0.5);
    EXPECT_EQ (toCompactText (json["score"]["events"].back()), R"({"audioFileId":4,"fadeOutTime":"","length":"0.3","start":"3.1"})");

    // Through the text, every position reads back bit for bit.
    Project read;
    ASSERT_TRUE (read.loadFromJson (nlohmann::json::parse (toCompactText (json)), library).wasOk());
    ASSERT_EQ (read.score.events.size(), project.score.events.size());

    for (size_t i = 0; i < project.score.events.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& saved = project.score.events[i];
        const auto& reread = read.score.events[i];

        // Compares the fractions with memcmp rather than ==, so values such as the denormal 5e-324
        // and 0.1 + 0.2 must come back with exactly the same bits.
        for (const auto& [a, b] : { std::pair (saved.start, reread.start), std::pair (saved.length, reread.length), std::pair (saved.fadeOutTime, reread.fadeOutTime) })
        {
            EXPECT_EQ (a.bar, b.bar);
            EXPECT_EQ (a.beat, b.beat);
            EXPECT_EQ (std::memcmp (&a.fraction, &b.fraction, sizeof (double)), 0) << a.fraction << " read as " << b.fraction;
        }

        EXPECT_EQ (reread.sample, saved.sample);
    }

    EXPECT_EQ (textOf (read), toCompactText (json));

    // A file without the fraction keys, as the texts alone give it, reads whole beats.
    auto wholeBeats = json;

    // Strips the three fraction keys from every event, leaving a file that holds only the
    // whole-beat texts.
    for (auto& event : wholeBeats["score"]["events"])
        for (const auto* key : { "startFraction", "lengthFraction", "fadeOutTimeFraction" })
            event.erase (key);

    Project plain;
    ASSERT_TRUE (plain.loadFromJson (wholeBeats, library).wasOk());
    // With the keys gone, {1, 0, 0.5} reads back as {1, 0, 0.0}.
    EXPECT_EQ (plain.score.events[0].length.fraction, 0.0);
    EXPECT_EQ (plain.score.events[0].length, (ScoreTime { 1, 0, 0.0 }));
    EXPECT_EQ (plain.score.events[0].fadeOutTime, ScoreTime());
}

// Applies one edit per row to a fresh valid file. A readable row must load and pass its check; an
// unreadable one must fail and change nothing. Loose values are coerced: counts truncate toward
// zero and true counts as 1. Type mismatches and missing required keys are refused.
TEST_F (ProjectFile, ValueRules)
{
    using Edit = std::function<void (nlohmann::json&)>;
    // check is empty and never called for rows that are not readable.
    const struct
    {
        const char* what;
        Edit edit;
        bool readable;
        std::function<void (const Project&)> check;
    } rows[] = {
        { "unknown type reads as Start", [] (auto& f)
          {
              f["sections"][1]["timeMarker"]["type"] = "Chorus";
          },
          true, [] (const Project& p)
          {
              EXPECT_EQ (p.sections[1]->type, startType);
          } },
        { "loopCount 3.9", [] (auto& f)
          {
              f["score"]["parts"][0]["loopCount"] = 3.9;
          },
          true, [] (const Project& p)
          {
              // 3.9 truncates to 3.
              EXPECT_EQ (p.score.parts[0].loopCount, 3);
          } },
        { "loopCount true", [] (auto& f)
          {
              f["score"]["parts"][0]["loopCount"] = true;
          },
          true, [] (const Project& p)
          {
              // A boolean count reads as 1.
              EXPECT_EQ (p.score.parts[0].loopCount, 1);
          } },
        { "eventCount -2.9", [] (auto& f)
          {
              f["score"]["parts"][0]["eventCount"] = -2.9;
          },
          true, [] (const Project& p)
          {
              // Truncation goes toward zero: −2.9 gives −2, not −3.
              EXPECT_EQ (p.score.parts[0].eventCount, -2);
          } },
        { "huge packageId clamps", [] (auto& f)
          {
              f["packageId"] = 1e12;
          },
          true, [] (const Project& p)
          {
              // An id beyond the int range clamps to 2147483647 instead of failing.
              EXPECT_EQ (p.packageId, 2147483647);
          } },
        { "no score", [] (auto& f)
          {
              f.erase ("score");
          },
          true, [] (const Project& p)
          {
              EXPECT_TRUE (p.score.parts.empty() && p.score.events.empty());
          } },
        { "null score", [] (auto& f)
          {
              f["score"] = nullptr;
          },
          true, [] (const Project&) {} },
        { "lists as objects", [] (auto& f)
          {
              f["score"]["parts"][0]["loopList"] = { { "b", 2 }, { "a", 1 } };
          },
          true, [] (const Project& p)
          {
              // Object values are taken in key order, so "a" (1) comes before "b" (2).
              EXPECT_EQ (p.score.parts[0].loopList[0]->id, 1);
          } },
        { "single value list", [] (auto& f)
          {
              f["score"]["parts"][0]["loopList"] = 2;
          },
          true, [] (const Project& p)
          {
              // A single number reads as a one-entry list.
              EXPECT_EQ (p.score.parts[0].loopList.size(), 1u);
          } },
        { "fewer parts than sections", [] (auto& f)
          {
              f["score"]["parts"].erase (1);
          },
          true, [] (const Project& p)
          {
              // Fewer parts than sections is accepted; only more parts than sections is refused.
              EXPECT_EQ (p.score.parts.size(), 1u);
          } },
        { "unknown keys ignored", [] (auto& f)
          {
              f["extra"] = { 1, 2 };
          },
          true, [] (const Project&) {} },
        { "unknown loop id is dropped", [] (auto& f)
          {
              f["score"]["parts"][0]["loopList"] = { 1, 99, 2 };
          },
          true, [] (const Project& p)
          {
              // Id 99 is removed and the rest keep their order, so the second entry is id 2.
              ASSERT_EQ (p.score.parts[0].loopList.size(), 2u);
              EXPECT_EQ (p.score.parts[0].loopList[1]->id, 2);
          } },
        { "unknown event ids play the sonic logo", [] (auto& f)
          {
              f["score"]["events"][0]["audioFileId"] = 99;
              f["score"]["parts"][1]["eventList"] = { 4, 7 };
          },
          true, [] (const Project& p)
          {
              // logo3.wav is package 3's sonic logo in the standard catalogue; it replaces unknown
              // ids in both events and event lists.
              EXPECT_EQ (p.score.events[0].sample->name, "logo3.wav");
              EXPECT_EQ (p.score.parts[1].eventList[1]->name, "logo3.wav");
              EXPECT_EQ (p.score.parts[1].eventList[0]->id, 4);
          } },
        { "section at the largest bar", [] (auto& f)
          {
              f["sections"][2]["timeMarker"]["scoreTime"] = "2147483647.3";
          },
          true, [] (const Project& p)
          {
              EXPECT_EQ (p.sections[2]->scoreTime.bar, 2147483647);
          } },
        { "negative bar with beats that reach past 0", [] (auto& f)
          {
              f["sections"][0]["timeMarker"]["scoreTime"] = "-1.4";
          },
          true, [] (const Project& p)
          {
              // "-1.4" is −4 + 4 = 0 beats, so a negative bar is accepted when the beats bring the
              // total to 0.
              EXPECT_EQ (totalBeats (p.sections[0]->scoreTime), 0.0);
          } },
        { "fractions beside the positions", [] (auto& f)
          {
              f["score"]["events"][1]["lengthFraction"] = 0.25;
              f["score"]["events"][1]["fadeOutTimeFraction"] = 0;
              f["score"]["events"][1]["startFraction"] = nullptr;
          },
          true, [] (const Project& p)
          {
              // The fractions add to the whole-beat text: "0.3" plus 0.25 is 3.25 beats. A
              // fraction of 0 leaves "0.1" at 1 beat, and a null one leaves "2.1" at 9.
              EXPECT_EQ (totalBeats (p.score.events[1].length), 3.25);
              EXPECT_EQ (totalBeats (p.score.events[1].fadeOutTime), 1.0);
              EXPECT_EQ (totalBeats (p.score.events[1].start), 9.0);
          } },
        { "unknown theme id gives none", [] (auto& f)
          {
              f["score"]["parts"][1]["theme"] = 99;
          },
          true, [] (const Project& p)
          {
              // An unknown theme id is not an error; the part simply has no theme.
              EXPECT_EQ (p.score.parts[1].theme, nullptr);
          } },

        { "usesTheme as number", [] (auto& f)
          {
              // usesTheme must be a real boolean; a number is refused, although counts accept
              // booleans.
              f["sections"][0]["timeMarker"]["usesTheme"] = 1;
          },
          false,
          {} },
        { "packageId as digits", [] (auto& f)
          {
              // packageId must be a number; digits in a string are refused.
              f["packageId"] = "3";
          },
          false,
          {} },
        { "missing packageId", [] (auto& f)
          {
              f.erase ("packageId");
          },
          false,
          {} },
        { "missing videoUrl", [] (auto& f)
          {
              f.erase ("videoUrl");
          },
          false,
          {} },
        { "videoUrl as number", [] (auto& f)
          {
              f["videoUrl"] = 5;
          },
          false,
          {} },
        { "missing type", [] (auto& f)
          {
              f["sections"][0]["timeMarker"].erase ("type");
          },
          false,
          {} },
        { "missing scoreTime", [] (auto& f)
          {
              f["sections"][0]["timeMarker"].erase ("scoreTime");
          },
          false,
          {} },
        { "bad position text", [] (auto& f)
          {
              f["sections"][2]["timeMarker"]["scoreTime"] = "6.x";
          },
          false,
          {} },
        { "position out of range", [] (auto& f)
          {
              // A bar beyond the int range is refused, whereas packageId clamps.
              f["score"]["events"][0]["start"] = "99999999999";
          },
          false,
          {} },
        { "section a beat before the start", [] (auto& f)
          {
              // "-1.3" is −4 + 3 = −1 beat, so this section starts before 0.
              f["sections"][0]["timeMarker"]["scoreTime"] = "-1.3";
          },
          false,
          {} },
        { "section 8,000,000 bars before the start", [] (auto& f)
          {
              f["sections"][1]["timeMarker"]["scoreTime"] = "-8000000.0";
          },
          false,
          {} },
        { "section at bar 0 with a negative beat", [] (auto& f)
          {
              // A negative beat is refused even at bar 0.
              f["sections"][2]["timeMarker"]["scoreTime"] = "0.-1";
          },
          false,
          {} },
        { "section without timeMarker", [] (auto& f)
          {
              f["sections"][0] = nlohmann::json::object();
          },
          false,
          {} },
        { "section as number", [] (auto& f)
          {
              f["sections"][0] = 5;
          },
          false,
          {} },
        { "timeMarker as string", [] (auto& f)
          {
              f["sections"][0]["timeMarker"] = "Start";
          },
          false,
          {} },
        { "score as array", [] (auto& f)
          {
              f["score"] = nlohmann::json::array();
          },
          false,
          {} },
        { "event as number", [] (auto& f)
          {
              f["score"]["events"][1] = 3;
          },
          false,
          {} },
        { "event without audioFileId", [] (auto& f)
          {
              f["score"]["events"][0].erase ("audioFileId");
          },
          false,
          {} },
        { "event without fadeOutTime", [] (auto& f)
          {
              f["score"]["events"][0].erase ("fadeOutTime");
          },
          false,
          {} },
        { "fraction as text", [] (auto& f)
          {
              f["score"]["events"][0]["lengthFraction"] = "0.5";
          },
          false,
          {} },
        { "fraction as boolean", [] (auto& f)
          {
              f["score"]["events"][0]["fadeOutTimeFraction"] = true;
          },
          false,
          {} },
        { "negative fraction", [] (auto& f)
          {
              f["score"]["events"][0]["startFraction"] = -0.5;
          },
          false,
          {} },
        { "fraction of a whole beat", [] (auto& f)
          {
              // A fraction must be at least 0 and below 1; exactly 1 is refused.
              f["score"]["events"][0]["lengthFraction"] = 1;
          },
          false,
          {} },
        { "huge fraction", [] (auto& f)
          {
              f["score"]["events"][0]["lengthFraction"] = 1e300;
          },
          false,
          {} },
        { "part without theme", [] (auto& f)
          {
              f["score"]["parts"][0].erase ("theme");
          },
          false,
          {} },
        { "part without currentPartName", [] (auto& f)
          {
              f["score"]["parts"][0].erase ("currentPartName");
          },
          false,
          {} },
        { "part without loopCount", [] (auto& f)
          {
              f["score"]["parts"][0].erase ("loopCount");
          },
          false,
          {} },
        { "loop id as text", [] (auto& f)
          {
              f["score"]["parts"][0]["loopList"] = { "1" };
          },
          false,
          {} },
        { "more parts than sections", [] (auto& f)
          {
              // Two more parts make four parts over three sections.
              f["score"]["parts"].push_back (f["score"]["parts"][0]);
              f["score"]["parts"].push_back (f["score"]["parts"][0]);
          },
          false,
          {} },
        { "top level array", [] (auto& f)
          {
              f = nlohmann::json::array ({ f });
          },
          false,
          {} },
        { "top level null", [] (auto& f)
          {
              f = nullptr;
          },
          false,
          {} },
        { "other package, then a bad event", [] (auto& f)
          {
              f["packageId"] = 4;
              f["score"]["events"][0]["length"] = false;
          },
          false,
          {} },
    };

    for (const auto& row : rows)
    {
        auto file = validFile();
        row.edit (file);

        library.setCurrentPackage (package (3));
        Project project;
        // A marker of the default project; a readable file must replace it, and an unreadable one
        // must leave it in place.
        auto* kept = project.sections[2].get();
        const auto before = textOf (project);

        const auto result = project.loadFromJson (file, library);
        EXPECT_EQ (result.wasOk(), row.readable) << row.what << ": " << result.getErrorMessage();
        EXPECT_EQ (library.getCurrentPackage(), package (3)) << row.what;

        if (row.readable)
        {
            const auto addresses = addressesOf (project);
            // After a successful read, none of the project's markers is the old object.
            EXPECT_EQ (std::count (addresses.begin(), addresses.end(), kept), 0) << row.what;
            row.check (project);
        }
        else
        {
            EXPECT_FALSE (result.getErrorMessage().isEmpty()) << row.what;
            // A failed read leaves both the text and the marker objects exactly as they were.
            EXPECT_EQ (textOf (project), before) << row.what;
            EXPECT_EQ (project.sections[2].get(), kept) << row.what;
        }
    }
}

// A file for a known package makes that package current. With an unknown id the current package
// stays, but the id is still stored. With no current package the read fails.
TEST_F (ProjectFile, PackageSelection)
{
    auto file = validFile();
    file["packageId"] = 4;
    // A null score is readable, so the test turns only on the package.
    file["score"] = nullptr;
    Project project;
    ASSERT_TRUE (project.loadFromJson (file, library).wasOk());
    EXPECT_EQ (library.getCurrentPackage(), package (4));

    file["packageId"] = 42;
    ASSERT_TRUE (project.loadFromJson (file, library).wasOk());
    EXPECT_EQ (library.getCurrentPackage(), package (4)) << "an unknown package leaves the current one";
    EXPECT_EQ (project.packageId, 42);

    // With no current package, the read must fail and leave the project as it was.
    library.setCurrentPackage (nullptr);
    const auto before = textOf (project);
    EXPECT_FALSE (project.loadFromJson (file, library).wasOk()) << "no audio universe is current";
    EXPECT_EQ (textOf (project), before);
}

// Writes a project whose event and event list use the sonic logo, then reads it back into a
// catalogue that also has a sample with id −1.
TEST (Project, MinusOneNamesNoCatalogueSampleWhenRead)
{
    // A catalogue sample that claims the id −1 must not replace the sonic logo (whose id is −1)
    // or turn a part without a theme into one with a theme when the file is opened again.
    AssetLibrary library;
    // Package 3 holds one loop with id 1 and one sample that claims id −1.
    tc::fill (library, { tc::package (3, "Calm") },
              { tc::sample (1, 3, "drums1.wav"), tc::sample (-1, 3, "claims.wav", "loop", "melody") });
    auto* package = library.findPackageById (3);
    library.setCurrentPackage (package);

    Project project;
    project.packageId = 3;
    // The event's fade is empty, so only its start, length and sample matter here.
    project.score.events.push_back ({ scoreTimeFromBeats (4), scoreTimeFromBeats (2), package->sonicLogo, {} });
    ScorePart part;
    part.marker = *project.sections[0];
    part.loopList = { library.findSampleById (1) };
    part.eventList = { package->sonicLogo };
    project.score.parts.push_back (part);

    const auto text = textOf (project);
    Project read;
    ASSERT_TRUE (read.loadFromJson (nlohmann::json::parse (text), library).wasOk());

    // The id −1 in the file resolves to the package's sonic logo, not to claims.wav.
    EXPECT_EQ (read.score.events[0].sample, package->sonicLogo);
    EXPECT_EQ (read.score.parts[0].theme, nullptr);
    EXPECT_EQ (read.score.parts[0].eventList, std::vector<Sample*> { package->sonicLogo });
    EXPECT_EQ (textOf (read), text);
}

// Sections are sorted by position with ties kept in file order: Silence stays before Build Up at
// 1.2, and "" (beat 0) comes first. Every read gives its markers new ids, so two reads of one file
// differ only in their ids.
TEST_F (ProjectFile, SectionsAreSortedStablyAndTakeNewIds)
{
    const auto file = nlohmann::json::parse (R"({"packageId":3,"videoUrl":"","sections":[
        {"timeMarker":{"type":"Climax","scoreTime":"4.0","usesTheme":false}},
        {"timeMarker":{"type":"Silence","scoreTime":"1.2","usesTheme":false}},
        {"timeMarker":{"type":"Build Up","scoreTime":"1.2","usesTheme":true}},
        {"timeMarker":{"type":"Start","scoreTime":"","usesTheme":false}}]})");

    Project first;
    Project second;
    ASSERT_TRUE (first.loadFromJson (file, library).wasOk());
    ASSERT_TRUE (second.loadFromJson (file, library).wasOk());

    const ScorePartType expected[] = { startType, silenceType, buildUpType, climaxType };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (first.sections[i]->type, expected[i]);
        EXPECT_EQ (second.sections[i]->type, expected[i]);
        EXPECT_EQ (first.sections[i]->scoreTime, second.sections[i]->scoreTime);
        EXPECT_NE (first.sections[i]->id, second.sections[i]->id);
    }
}

// Copy assignment and copy construction give the target new marker objects with the source's ids
// and values. They never reuse the target's old markers, while sample pointers stay shared.
TEST_F (ProjectFile, CopiesAreDeepAndNeverReuseMarkers)
{
    Project source;
    ASSERT_TRUE (source.loadFromJson (validFile(), library).wasOk());
    // A value that is not in the file, set to check that copies carry every field of a marker.
    source.sections[0]->candidatePartNames = { "intro" };

    Project target;
    const auto oldAddresses = addressesOf (target);
    target = source;

    EXPECT_EQ (textOf (target), textOf (source));
    ASSERT_EQ (target.sectionCount(), source.sectionCount());

    for (size_t i = 0; i < target.sections.size(); ++i)
    {
        EXPECT_NE (target.sections[i].get(), source.sections[i].get());
        EXPECT_EQ (target.sections[i]->id, source.sections[i]->id);
        // None of the new markers may sit at an address that the target's old markers held.
        EXPECT_EQ (std::count (oldAddresses.begin(), oldAddresses.end(), target.sections[i].get()), 0);
    }

    EXPECT_EQ (target.sections[0]->candidatePartNames, source.sections[0]->candidatePartNames);
    EXPECT_EQ (target.score.parts[1].theme, source.score.parts[1].theme) << "samples are shared";

    const Project copy (source);
    EXPECT_EQ (textOf (copy), textOf (source));
    EXPECT_NE (copy.sections[0].get(), source.sections[0].get());

    const auto addresses = addressesOf (source);
    const auto text = textOf (source);
    // Assigning a project to itself through a reference must keep its markers at the same
    // addresses and its text unchanged.
    auto& alias = source;
    source = alias;
    EXPECT_EQ (addressesOf (source), addresses);
    EXPECT_EQ (textOf (source), text);
}

// The default sections are all at beat 0, so a marker at bar 1 sorts last. The sort moves the
// owning pointers, so the marker objects keep their addresses.
TEST (Project, MarkerValuesAndAddingSections)
{
    Project project;
    auto* first = project.sections[0].get();
    auto marker = makeTimeMarker (silenceType, "ignored");
    marker->scoreTime = { 1, 0, 0.0 };
    auto* added = marker.get();
    project.addSection (std::move (marker));

    EXPECT_EQ (project.sections.back().get(), added);
    EXPECT_EQ (project.sections[0].get(), first) << "sorting moves owners, not markers";

    // getTimeMarkerValues returns one value per section in section order, so the new marker comes
    // sixth and last.
    const auto values = project.getTimeMarkerValues();
    ASSERT_EQ (values.size(), 6u);
    EXPECT_EQ (values.back().id, added->id);
    EXPECT_EQ (values.back().type, silenceType);
}

} // namespace
} // namespace orlavo

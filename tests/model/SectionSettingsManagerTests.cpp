/*
 * Tests SectionSettingsManager over an AssetLibrary that the test catalogue fills. The tests cover
 * splitting and removing sections, bounds-checked access, a snapshot-based undo/redo history,
 * loading from JSON and reset. Two helpers read and rewrite the project's markers as whole beat
 * numbers. This lets each case be written as lists of start beats before and after one call.
 */
#include "model/JsonValues.h"
#include "model/SectionSettingsManager.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

namespace tc = testcatalogue;

// Truncates each marker's score time to a whole beat, keeping the order getTimeMarkerValues gives,
// so a marker at beat 13.9 reads as 13.
std::vector<int> beatsOf (const SectionSettingsManager& manager)
{
    std::vector<int> beats;

    for (const auto& marker : manager.getTimeMarkerValues())
        beats.push_back (static_cast<int> (totalBeats (marker.scoreTime)));

    return beats;
}

// Replaces the current project's markers with Start markers at the given beats.
void setSections (SectionSettingsManager& manager, const std::vector<int>& beats)
{
    auto& project = manager.getProject();
    // Clearing first keeps markers from an earlier table row from leaking into the next; an empty
    // list leaves the project with no sections.
    project.clearSections();

    for (const auto beat : beats)
    {
        // Every marker is a Start; the tests here only look at where sections begin.
        auto marker = makeTimeMarker (startType, "Start");
        marker->scoreTime = scoreTimeFromBeats (beat);
        project.addSection (std::move (marker));
    }
}

class SectionEditing : public testing::Test
{
protected:
    void SetUp() override { tc::fillStandard (library); }

    AssetLibrary library;
    // The library is declared first, so it already exists when the manager takes its address;
    // SetUp fills it only after both are built.
    SectionSettingsManager manager { &library };
};

TEST_F (SectionEditing, StartsWithTheDefaultProjectAndNoHistory)
{
    // A new manager holds what a fresh Project serialises to: five sections, zero duration and
    // tempo, an empty history and the project's own score.
    EXPECT_EQ (manager.getSectionCount(), 5);
    EXPECT_EQ (toCompactText (manager.toJson()), toCompactText (Project().toJson()));
    EXPECT_EQ (manager.getDuration(), 0.0);
    EXPECT_EQ (manager.getTempo(), 0.0);
    EXPECT_EQ (manager.getHistoryPosition(), 0u);
    EXPECT_EQ (manager.getScore(), &manager.getProject().score);
}

// At 120 bpm one second is two beats; for example 10 s is 20 beats, so with starts 0 and 8 a click
// at 5 s (beat 10) falls in the 12-beat section 8..20 and splits it at 8 + 6 = 14. The rows also
// show that odd lengths round the middle up (5 beats split at 3, 7 at 4) and that 3 beats are not
// split. A time before the first start, or a section starting past the video's end, adds nothing.
// A time exactly on a start belongs to the section that begins there.
TEST_F (SectionEditing, AddingASectionSplitsTheSectionUnderTheTimeAtItsMiddle)
{
    const struct
    {
        const char* what;
        std::vector<int> before;
        double duration; // seconds at 120 beats per minute
        double seconds;
        std::vector<int> after;
    } rows[] = {
        { "second of two, 12 beats", { 0, 8 }, 10.0, 5.0, { 0, 8, 14 } },
        { "first of two, 8 beats", { 0, 8 }, 10.0, 3.0, { 0, 4, 8 } },
        { "3 beats stay whole", { 0 }, 1.5, 0.5, { 0 } },
        { "4 beats split at 2", { 0 }, 2.0, 0.5, { 0, 2 } },
        { "5 beats split at 3", { 0 }, 2.5, 0.5, { 0, 3 } },
        { "7 beats split at 4", { 0 }, 3.5, 0.5, { 0, 4 } },
        { "last section after the end of the video", { 0, 24 }, 10.0, 13.0, { 0, 24 } },
        { "time before the first section", { 4, 8 }, 10.0, 0.5, { 4, 8 } },
        { "time exactly at a start", { 0, 8 }, 10.0, 4.0, { 0, 8, 14 } },
        { "no sections", {}, 10.0, 1.0, {} },
    };

    // The tempo is set once; each row resets only the markers and the duration.
    manager.setTempo (120.0);

    for (const auto& row : rows)
    {
        setSections (manager, row.before);
        manager.setDuration (row.duration);
        manager.addSectionAt (row.seconds);
        EXPECT_EQ (beatsOf (manager), row.after) << row.what;
    }
}

// 1 s is beat 2 inside 0..8, so the new marker starts at 4 and lands at index 1. The existing
// marker objects keep their addresses, and the new one gets an id above theirs.
TEST_F (SectionEditing, ASplitAddsABuildUpWithANewIdAndKeepsTheOtherMarkers)
{
    setSections (manager, { 0, 8 });
    auto* first = manager.getSection (0);
    auto* second = manager.getSection (1);
    manager.setTempo (120.0);
    manager.setDuration (10.0);
    manager.addSectionAt (1.0);

    ASSERT_EQ (manager.getSectionCount(), 3);
    EXPECT_EQ (manager.getSection (0), first);
    EXPECT_EQ (manager.getSection (2), second);
    const auto* added = manager.getSection (1);
    EXPECT_EQ (added->type, buildUpType);
    EXPECT_FALSE (added->usesTheme);
    EXPECT_TRUE (added->candidatePartNames.empty());
    EXPECT_GT (added->id, second->id);
}

// The rows show that a project keeps at least two sections, and that a successful call always
// moves the new first section to beat 0. With an index outside the list, no marker is removed, yet
// the call reports true and still moves the first start to 0.
TEST_F (SectionEditing, RemovingSections)
{
    const struct
    {
        const char* what;
        std::vector<int> before;
        int index;
        bool result;
        std::vector<int> after;
    } rows[] = {
        { "two sections are kept", { 0, 16 }, 0, false, { 0, 16 } },
        { "one of three", { 0, 16, 32 }, 1, true, { 0, 32 } },
        { "the first of three moves the next to the start", { 0, 16, 32 }, 0, true, { 0, 32 } },
        { "outside the list still moves the first to 0", { 2, 16, 20, 24, 32 }, 7, true, { 0, 16, 20, 24, 32 } },
        { "negative index", { 2, 16, 32 }, -1, true, { 0, 16, 32 } },
    };

    for (const auto& row : rows)
    {
        setSections (manager, row.before);
        EXPECT_EQ (manager.removeSection (row.index), row.result) << row.what;
        EXPECT_EQ (beatsOf (manager), row.after) << row.what;
    }
}

TEST_F (SectionEditing, SectionAccessIsBoundsChecked)
{
    // The loop checks both ends of the range: one below zero, exactly the count, and far beyond
    // it.
    for (const auto index : { -1, manager.getSectionCount(), 1000 })
    {
        try
        {
            manager.getSection (index);
            // Reached only if getSection returned instead of throwing.
            ADD_FAILURE() << "no failure for index " << index;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "Index out of bounds in SectionSettingsManager");
        }
    }

    // Returned pointers are the raw addresses of the project's own markers, so indexOfSection
    // finds them by identity and gives -1 for null.
    EXPECT_EQ (manager.getSection (4), manager.getProject().sections[4].get());
    EXPECT_EQ (manager.indexOfSection (manager.getSection (3)), 3);
    EXPECT_EQ (manager.indexOfSection (nullptr), -1);
}

// Each snapshot records the current markers. Undo steps back one recorded state, so with a single
// state there is nothing to go back to.
TEST_F (SectionEditing, UndoAndRedoWalkTheHistory)
{
    EXPECT_FALSE (manager.undo());
    EXPECT_FALSE (manager.redo());

    // States A, B and C differ by their number of sections: 2, 3 and 4.
    setSections (manager, { 0, 8 });
    manager.snapshot();
    EXPECT_FALSE (manager.undo()) << "the first recorded state cannot be undone";

    setSections (manager, { 0, 8, 16 });
    manager.snapshot();
    setSections (manager, { 0, 8, 16, 24 });
    manager.snapshot();
    EXPECT_FALSE (manager.redo());

    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 8, 16 }));
    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 8 }));
    EXPECT_FALSE (manager.undo());
    EXPECT_TRUE (manager.redo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 8, 16 }));

    // A new state D drops C.
    setSections (manager, { 0, 4 });
    // Snapshotting after an undo drops every later state: A, B, C becomes A, B, D, hence a size of
    // 3.
    manager.snapshot();
    EXPECT_EQ (manager.getHistorySize(), 3u);
    EXPECT_FALSE (manager.redo());
    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 8, 16 }));
    EXPECT_TRUE (manager.redo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 4 }));

    // Clearing the history leaves the current markers as they are.
    manager.clearHistory();
    EXPECT_FALSE (manager.undo());
    EXPECT_FALSE (manager.redo());
    EXPECT_EQ (beatsOf (manager), (std::vector<int> { 0, 4 }));
}

// Two equal snapshots make one undo possible without changing the markers, which isolates the
// effect of restoring.
TEST_F (SectionEditing, UndoReplacesMarkersAndLeavesTheHistoryAlone)
{
    setSections (manager, { 0, 8 });
    const auto firstId = manager.getSection (0)->id;
    manager.snapshot();
    manager.snapshot();

    auto* kept = manager.getSection (1);
    // The edit is made without a snapshot, so no recorded state holds it.
    kept->usesTheme = true; // edits the current project only
    ASSERT_TRUE (manager.undo());

    // Undo rebuilds the markers from the recorded state, so old pointers are no longer found. The
    // edit is lost, while ids come back as recorded.
    EXPECT_EQ (manager.indexOfSection (kept), -1);
    EXPECT_FALSE (manager.getSection (1)->usesTheme);
    EXPECT_EQ (manager.getSection (0)->id, firstId);

    auto* afterUndo = manager.getSection (0);
    ASSERT_TRUE (manager.redo());
    EXPECT_EQ (manager.indexOfSection (afterUndo), -1);
}

// The lambda sets both the manager's id and the library's current package so that each snapshot
// and the library agree.
TEST_F (SectionEditing, UndoSelectsTheAudioUniverseAgain)
{
    const auto select = [this] (int id)
    {
        manager.setPackageId (id);
        library.setCurrentPackage (library.findPackageById (id));
    };

    select (3);
    manager.snapshot();
    select (4);
    manager.snapshot();
    manager.setPackageId (42); // names no package
    manager.snapshot();

    ASSERT_TRUE (manager.undo());
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
    ASSERT_TRUE (manager.undo());
    EXPECT_EQ (library.getCurrentPackage()->id, 3);
    ASSERT_TRUE (manager.redo());
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
    ASSERT_TRUE (manager.redo());
    EXPECT_EQ (manager.getPackageId(), 42);
    // Redo restores id 42 in the manager, but with no such package the library keeps package 4.
    EXPECT_EQ (library.getCurrentPackage()->id, 4) << "an unknown package leaves the current one";
}

TEST_F (SectionEditing, AFailedLoadChangesNothing)
{
    setSections (manager, { 0, 8 });
    manager.snapshot();
    setSections (manager, { 0, 8, 12 });
    manager.snapshot();
    const auto before = toCompactText (manager.toJson());

    auto file = manager.toJson();
    file["packageId"] = 4;
    // A string where a boolean is expected makes the whole load fail.
    file["sections"][0]["timeMarker"]["usesTheme"] = "yes";

    // The failed load leaves the project, both history counters and the library's package (3, as
    // the catalogue left it) untouched, even though the file asked for package 4.
    EXPECT_FALSE (manager.loadFromJson (file).wasOk());
    EXPECT_EQ (toCompactText (manager.toJson()), before);
    EXPECT_EQ (manager.getHistorySize(), 2u);
    EXPECT_EQ (manager.getHistoryPosition(), 2u);
    EXPECT_EQ (library.getCurrentPackage()->id, 3);

    // With the field corrected, the same file loads and its package id reaches the library.
    file["sections"][0]["timeMarker"]["usesTheme"] = true;
    ASSERT_TRUE (manager.loadFromJson (file).wasOk());
    EXPECT_EQ (library.getCurrentPackage()->id, 4);
    EXPECT_TRUE (manager.getSection (0)->usesTheme);
}

TEST_F (SectionEditing, ResetGivesTheDefaultProjectAndNoHistory)
{
    setSections (manager, { 0, 8 });
    manager.setVideoUrl (juce::URL ("file:///tmp/a.mp4"));
    manager.snapshot();
    manager.snapshot();
    // Reset discards the snapshots and the video URL and restores the five default sections.
    manager.reset();

    EXPECT_EQ (manager.getHistorySize(), 0u);
    EXPECT_EQ (manager.getHistoryPosition(), 0u);
    EXPECT_FALSE (manager.undo());
    EXPECT_EQ (manager.getSectionCount(), 5);
    EXPECT_TRUE (manager.getVideoUrl().isEmpty());
}

} // namespace
} // namespace orlavo

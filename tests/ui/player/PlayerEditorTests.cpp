// The player's edits on the real engine and the demo universes: what each one does to the
// markers, the piece and the undo history.
#include "ui/player/PlayerEditor.h"

#include "model/JsonValues.h"
#include "support/DemoLibrary.h"
#include "support/MessageLoop.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orlavo
{
namespace
{

// Records what the edits ask of the views.
class RecordingListener final : public PlayerEditorListener
{
public:
    // Each override counts its call or stores its argument, so a test can check which view notices
    // an edit sent and how many.
    void pauseVideo() override { ++pauses; }
    // Defaults to 24 seconds. Setting 0 makes the editor see no video.
    double getVideoDuration() override { return duration; }
    void packageNameChanged (const std::string& name) override { packageNames.push_back (name); }
    void sectionsRebuilt() override { ++rebuilds; }
    void sectionChanged (const TimeMarker* marker) override { changedSections.push_back (marker); }
    void allSectionsChanged() override { ++allChanged; }
    void tempoChanged (double tempo) override { tempos.push_back (tempo); }
    void waveformChanged (const TrackChange& change) override { waveformChanges.push_back (change); }

    double duration = 24.0;
    int pauses = 0;
    int rebuilds = 0;
    int allChanged = 0;
    std::vector<std::string> packageNames;
    std::vector<const TimeMarker*> changedSections;
    std::vector<double> tempos;
    std::vector<TrackChange> waveformChanges;
};

// Counts the kernel's render notices on their way to the editor.
class CountingDelegate final : public AudioKernelDelegate
{
public:
    // Counts each render notice and then forwards it, so the editor still receives every one.
    explicit CountingDelegate (AudioKernelDelegate& targetToUse)
        : target (targetToUse)
    {}

    void songDidRender (bool pushSnapshot) override
    {
        ++renders;
        target.songDidRender (pushSnapshot);
    }

    AudioKernelDelegate& target;
    int renders = 0;
};

// A 24-second video at the first universe's tempo, laid out and rendered once (one history entry).
class PlayerEditorTest : public ::testing::Test
{
protected:
    // Renders go through counter. The library's current package is chosen, and one layout runs,
    // which leaves one history entry and one render.
    PlayerEditorTest()
    {
        kernel.setDelegate (&counter);
        manager.setPackageId (demo.library.getCurrentPackage()->id);
        editor.layoutSections (true, false, true);
    }

    // The kernel's delegate is cleared here, before the members are destroyed, so the kernel is
    // never left pointing at a destroyed counter.
    ~PlayerEditorTest() override { kernel.setDelegate (nullptr); }

    TimeMarker* section (int index) { return manager.getSection (index); }

    test::DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) };
    SectionSettingsManager manager { &demo.library };
    AudioKernel kernel;
    RecordingListener listener;
    // The editor must be declared before counter, which keeps a reference to it.
    PlayerEditor editor { manager, kernel, demo.library, listener };
    CountingDelegate counter { editor };
};

TEST_F (PlayerEditorTest, TheFirstLayoutIsTheDefaultOneAndRecordsTheProject)
{
    ASSERT_EQ (manager.getSectionCount(), 5);
    // Layout with these flags leaves the layout not fresh.
    EXPECT_FALSE (editor.isFreshLayout());
    EXPECT_TRUE (section (2)->usesTheme);
    EXPECT_EQ (manager.getHistorySize(), 1u);
    EXPECT_EQ (counter.renders, 1);
    // The song length is the listener's 24 seconds times the kernel's rate.
    EXPECT_EQ (kernel.getMainSongLength(), static_cast<uint64_t> (24.0 * kernel.getRate()));
    // The waveform reads the whole new track.
    ASSERT_EQ (listener.waveformChanges.size(), 1u);
    // The first track replaces nothing (before is 0). Its one span covers the song from sample 0
    // to its full length.
    EXPECT_EQ (listener.waveformChanges.back().before, 0u);
    EXPECT_NE (listener.waveformChanges.back().after, 0u);
    EXPECT_EQ (listener.waveformChanges.back().spans,
               (std::vector<TrackSpan> { TrackSpan { 0, static_cast<int64_t> (kernel.getMainSongLength()) } }));
    ASSERT_FALSE (listener.tempos.empty());
    EXPECT_EQ (listener.tempos.back(), demo.package (0).tempo);
}

// Every row runs on the same fixture, in order, so each row starts from the state the row before
// it left. For example, "preview it again" stops the preview the previous row started, and "brand
// melody on again" repeats an edit that is already in place.
TEST_F (PlayerEditorTest, EachEditAddsOneHistoryEntryAndAnEditThatChangesNothingAddsNone)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        size_t entries;
        int renders;
    };

    const std::vector<Case> cases {
        { "preview a universe", [&]
          {
              // A preview renders once but never adds a history entry.
              editor.previewPackage (&demo.package (1));
          },
          0, 1 },
        { "preview it again (stops)", [&]
          {
              editor.previewPackage (&demo.package (1));
          },
          0, 0 },
        { "preview nothing", [&]
          {
              editor.previewPackage (nullptr);
          },
          0, 0 },
        { "reshuffle", [&]
          {
              editor.reshuffleSection (section (1));
          },
          1, 1 },
        { "brand melody on", [&]
          {
              editor.setUsesTheme (true, section (1));
          },
          1, 1 },
        { "brand melody on again", [&]
          {
              editor.setUsesTheme (true, section (1));
          },
          0, 0 },
        { "type change", [&]
          {
              editor.setSectionType (climaxType, section (3));
          },
          1, 1 },
        { "the same type", [&]
          {
              editor.setSectionType (climaxType, section (3));
          },
          0, 0 },
        { "a type outside the table", [&]
          {
              // Type 6 lies outside the table of types and −1 is negative. Both are ignored.
              editor.setSectionType (6, section (3));
          },
          0, 0 },
        { "a negative type", [&]
          {
              editor.setSectionType (-1, section (3));
          },
          0, 0 },
        { "sections moved", [&]
          {
              // The marker's time is changed directly, and sectionsMoved then records it as one
              // entry.
              section (1)->scoreTime = { 2, 0, 0.0 };
              editor.sectionsMoved();
          },
          1, 1 },
        { "section added", [&]
          {
              // The manager adds the section, and sectionAdded tells the editor, which records one
              // entry.
              manager.addSectionAt (1.0);
              editor.sectionAdded();
          },
          1, 1 },
        { "section removed", [&]
          {
              editor.removeSection (section (4));
          },
          1, 1 },
        { "a marker that is not in the project", [&]
          {
              // A marker the manager does not hold is ignored by all four edits, and removeSection
              // returns false for it.
              TimeMarker stranger;
              editor.reshuffleSection (&stranger);
              editor.setUsesTheme (! stranger.usesTheme, &stranger);
              editor.setSectionType (silenceType, &stranger);
              EXPECT_FALSE (editor.removeSection (&stranger));
          },
          0, 0 },
        { "choose the current universe", [&]
          {
              // Choosing the universe that is already current changes nothing.
              editor.choosePackage (demo.library.getCurrentPackage());
          },
          0, 0 },
        { "choose no universe", [&]
          {
              editor.choosePackage (nullptr);
          },
          0, 0 },
        { "choose another universe", [&]
          {
              editor.choosePackage (&demo.package (1));
          },
          1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto entries = manager.getHistorySize();
        const auto renders = counter.renders;
        c.edit();
        EXPECT_EQ (manager.getHistorySize(), entries + c.entries);
        // After each row, the history position stays at the end of the history.
        EXPECT_EQ (manager.getHistoryPosition(), manager.getHistorySize());
        EXPECT_EQ (counter.renders, renders + c.renders);
    }
}

TEST_F (PlayerEditorTest, AMarkerMadeStaleByAnUndoChangesNothing)
{
    // After the reshuffle, undo swaps the markers, so the pointer taken next is no longer among
    // the manager's sections (index −1).
    editor.reshuffleSection (section (1));
    auto* stale = section (1);
    ASSERT_TRUE (manager.undo());
    ASSERT_EQ (manager.indexOfSection (stale), -1);

    const auto entries = manager.getHistorySize();
    const auto position = manager.getHistoryPosition();
    const auto renders = counter.renders;
    // The marker values are captured so that the stale edits below can be shown to leave every
    // section as it was.
    const auto values = manager.getTimeMarkerValues();

    editor.reshuffleSection (stale);
    editor.setUsesTheme (true, stale);
    editor.setSectionType (silenceType, stale);
    EXPECT_FALSE (editor.removeSection (stale));

    EXPECT_EQ (manager.getHistorySize(), entries);
    EXPECT_EQ (manager.getHistoryPosition(), position);
    EXPECT_EQ (counter.renders, renders);
    ASSERT_EQ (manager.getSectionCount(), static_cast<int32_t> (values.size()));

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto* marker = section (static_cast<int32_t> (i));
        EXPECT_EQ (marker->type, values[i].type);
        EXPECT_EQ (marker->usesTheme, values[i].usesTheme);
        // Times are compared in total beats.
        EXPECT_EQ (totalBeats (marker->scoreTime), totalBeats (values[i].scoreTime));
    }
}

TEST_F (PlayerEditorTest, PostedRefreshesSkipAMarkerThatWentMeanwhile)
{
    auto* kept = section (1);
    // Both edits post their view refreshes instead of sending them at once. The type change posts
    // one refresh of all sections.
    editor.setUsesTheme (true, kept);
    editor.setSectionType (silenceType, section (3));
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return ! listener.changedSections.empty() && listener.allChanged == 1;
                                  }));
    // Only the section whose theme changed is reported on its own.
    EXPECT_EQ (listener.changedSections, std::vector<const TimeMarker*> { kept });

    listener.changedSections.clear();
    editor.setUsesTheme (false, section (1));
    // The refresh posted for section 1 is still queued when the section is removed.
    ASSERT_TRUE (manager.removeSection (1)); // gone before the refresh runs
    bool flushed = false;
    // This message is posted after the refresh, so by the time it has run, the refresh has had its
    // turn.
    juce::MessageManager::callAsync ([&]
                                     {
                                         flushed = true;
                                     });
    ASSERT_TRUE (test::pumpUntil ([&]
                                  {
                                      return flushed;
                                  }));
    // The refresh found its marker gone and reported nothing.
    EXPECT_TRUE (listener.changedSections.empty());
}

TEST_F (PlayerEditorTest, RemovalKeepsAtLeastTwoSections)
{
    // Starting from five sections, three removals leave 4, 3 and then 2.
    for (int expected = 4; expected >= 2; --expected)
    {
        ASSERT_TRUE (editor.removeSection (section (1)));
        EXPECT_EQ (manager.getSectionCount(), expected);
    }

    const auto entries = manager.getHistorySize();
    // At two sections a removal is refused, with no history entry.
    EXPECT_FALSE (editor.removeSection (section (1)));
    EXPECT_EQ (manager.getSectionCount(), 2);
    EXPECT_EQ (manager.getHistorySize(), entries);
    // Each successful removal rebuilt the sections once, three in all.
    EXPECT_EQ (listener.rebuilds, 3);
}

TEST_F (PlayerEditorTest, PreviewTogglesOnTheSameUniverseAndLeavesTheMainPieceAlone)
{
    const auto mainLength = kernel.getMainSongLength();
    auto& other = demo.package (1);

    editor.previewPackage (&other);
    EXPECT_EQ (editor.getPreviewedPackage(), &other);
    EXPECT_TRUE (kernel.isPreviewPlaying());
    ASSERT_NE (kernel.getPreviewSong(), nullptr);
    // The preview lasts 32 beats: 60 / tempo seconds per beat × 32 × rate. At 120 beats per minute
    // that is 0.5 × 32 = 16 seconds.
    EXPECT_EQ (kernel.getPreviewSong()->getLength(), static_cast<uint64_t> (60.0 / other.tempo * 32 * kernel.getRate()));
    EXPECT_FALSE (editor.getPreviewScore().events.empty());

    // Previewing the same universe again turns the preview off.
    editor.previewPackage (&other);
    EXPECT_EQ (editor.getPreviewedPackage(), nullptr);
    EXPECT_FALSE (kernel.isPreviewPlaying());

    editor.previewPackage (&other);
    EXPECT_EQ (editor.getPreviewedPackage(), &other);
    EXPECT_TRUE (kernel.isPreviewPlaying());
    EXPECT_EQ (kernel.getMainSongLength(), mainLength);

    // A copy with tempo 0 is refused, and the running preview stops.
    Package silent = other;
    silent.tempo = 0;
    editor.previewPackage (&silent);
    EXPECT_EQ (editor.getPreviewedPackage(), nullptr);
    EXPECT_FALSE (kernel.isPreviewPlaying());
}

TEST_F (PlayerEditorTest, EditsStopTheMusicAndPauseTheVideo)
{
    // Before each edit, the preview is stopped and the kernel set playing. Each edit must then
    // stop the kernel and pause the video exactly once. Stopping the preview first makes the
    // "preview" row start a preview rather than toggle one off.
    const std::vector<std::pair<const char*, std::function<void()>>> edits {
        { "reshuffle", [&]
          {
              editor.reshuffleSection (section (1));
          } },
        { "brand melody", [&]
          {
              editor.setUsesTheme (! section (0)->usesTheme, section (0));
          } },
        { "type", [&]
          {
              editor.setSectionType (buildDownType, section (1));
          } },
        { "moved", [&]
          {
              editor.sectionsMoved();
          } },
        { "preview", [&]
          {
              editor.previewPackage (&demo.package (1));
          } },
        { "universe", [&]
          {
              editor.choosePackage (&demo.package (1));
          } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        editor.stopPreview();
        kernel.setPlaying (true);
        const auto pauses = listener.pauses;
        edit();
        EXPECT_FALSE (kernel.isPlaying());
        EXPECT_EQ (listener.pauses, pauses + 1);
    }
}

TEST_F (PlayerEditorTest, ChoosingAUniverseKeepsSectionTimesOnEvenBeatsAndArrangesAfresh)
{
    std::vector<double> seconds;
    const auto oldTempo = static_cast<double> (demo.package (0).tempo);

    for (const auto& marker : manager.getTimeMarkerValues())
        seconds.push_back (totalBeats (marker.scoreTime) * 60.0 / oldTempo);

    auto& other = demo.package (1);
    ASSERT_NE (other.tempo, demo.package (0).tempo);
    editor.choosePackage (&other);

    EXPECT_EQ (demo.library.getCurrentPackage(), &other);
    EXPECT_EQ (manager.getPackageId(), other.id);
    EXPECT_EQ (listener.packageNames.back(), other.name);
    EXPECT_EQ (listener.tempos.back(), other.tempo);
    EXPECT_EQ (manager.getTempo(), other.tempo);
    EXPECT_FALSE (manager.getScore()->events.empty());

    const auto markers = manager.getTimeMarkerValues();
    ASSERT_EQ (markers.size(), seconds.size());

    for (size_t i = 0; i < markers.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto beats = totalBeats (markers[i].scoreTime);
        // After the change, every marker sits on an even beat.
        EXPECT_EQ (static_cast<int> (beats) % 2, 0);
        // Each marker's time in seconds at the new tempo stays within 1.5 beats of its old time.
        EXPECT_NEAR (beats * 60.0 / other.tempo, seconds[i], 1.5 * 60.0 / other.tempo);
    }
}

TEST (PlayerEditor, WithoutAUniverseNothingRendersAndTheNameIsEmpty)
{
    // The library is empty, so there is no current package.
    AssetLibrary library;
    SectionSettingsManager manager (&library);
    AudioKernel kernel;
    RecordingListener listener;
    PlayerEditor editor (manager, kernel, library, listener);
    // Here the editor is the kernel's delegate directly, with no counter in between.
    kernel.setDelegate (&editor);

    editor.showCurrentPackageName();
    editor.layoutSections (true, false, true);
    editor.sectionAdded();
    editor.reshuffleSection (manager.getSection (0));

    // The name is reported once, as an empty string. No tempo, history entry or waveform follows,
    // and the layout stays fresh.
    EXPECT_EQ (listener.packageNames, std::vector<std::string> { "" });
    EXPECT_TRUE (listener.tempos.empty());
    EXPECT_EQ (manager.getHistorySize(), 0u);
    EXPECT_TRUE (listener.waveformChanges.empty());
    EXPECT_TRUE (editor.isFreshLayout());
    kernel.setDelegate (nullptr);
}

TEST_F (PlayerEditorTest, WithoutAVideoTheMarkersStayAndAnEmptyPieceIsStillMade)
{
    const auto before = manager.getTimeMarkerValues();
    // A duration of 0 means no video. With a fresh layout requested, the markers must still keep
    // their times.
    listener.duration = 0.0;
    editor.setFreshLayout (true);
    editor.layoutSections (true, false, false);

    const auto after = manager.getTimeMarkerValues();
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ (totalBeats (after[i].scoreTime), totalBeats (before[i].scoreTime));

    EXPECT_TRUE (editor.isFreshLayout());
    EXPECT_EQ (kernel.getMainSongLength(), 0u);
    // The history keeps only the entry the constructor recorded.
    EXPECT_EQ (manager.getHistorySize(), 1u);

    // The empty piece replaces the 24-second one under the sections too.
    ASSERT_EQ (listener.waveformChanges.size(), 2u);
    // The second waveform change carries no spans: the empty piece replaces the 24-second one.
    EXPECT_TRUE (listener.waveformChanges.back().spans.empty());
}

// A universe without samples, so that a refill has nothing to choose from: every section of a
// type draws the same content again (no theme, no loops, only the sonic logo in "Sonic Logo",
// the one intro name in "Start" and "Build Down", no name in the others).
class BareUniverseEditorTest : public ::testing::Test
{
protected:
    BareUniverseEditorTest()
    {
        // Package 5, "Bare", is filled with no samples, made current in both the library and the
        // manager, and laid out once.
        testcatalogue::fill (library, { testcatalogue::package (5, "Bare") }, {});
        library.setCurrentPackage (library.findPackageById (5));
        manager.setPackageId (5);
        kernel.setDelegate (&counter);
        editor.layoutSections (true, false, true);
    }

    ~BareUniverseEditorTest() override { kernel.setDelegate (nullptr); }

    TimeMarker* section (int index) { return manager.getSection (index); }
    // The whole project as compact JSON text, so equal text means equal state.
    std::string projectText() const { return toCompactText (manager.toJson()); }

    AssetLibrary library;
    SectionSettingsManager manager { &library };
    AudioKernel kernel;
    RecordingListener listener;
    PlayerEditor editor { manager, kernel, library, listener };
    CountingDelegate counter { editor };
};

TEST_F (BareUniverseEditorTest, AReshuffleThatDrawsWhatTheSectionHeldIsNoEditButATypeChangeStillIs)
{
    ASSERT_EQ (manager.getSectionCount(), 5);
    ASSERT_EQ (manager.getHistorySize(), 1u);

    // A real edit first, so that an undo has something to step back over.
    const auto beforeTheEdit = projectText();
    editor.setUsesTheme (! section (0)->usesTheme, section (0));
    const auto afterTheEdit = projectText();
    ASSERT_EQ (manager.getHistorySize(), 2u);

    // These values are captured after the real edit, which the reshuffles below must not change.
    const auto entries = manager.getHistorySize();
    const auto position = manager.getHistoryPosition();
    const auto renders = counter.renders;

    // Every section but the climax, whose loop count is drawn anew.
    for (int i = 0; i < manager.getSectionCount(); ++i)
    {
        if (section (i)->type == climaxType)
            continue;

        SCOPED_TRACE (sectionTypeName (section (i)->type));
        // In this universe a reshuffle draws exactly what the section held. It adds no entry, no
        // render and no change to the project.
        editor.reshuffleSection (section (i));
        EXPECT_EQ (manager.getHistorySize(), entries);
        EXPECT_EQ (manager.getHistoryPosition(), position);
        EXPECT_EQ (counter.renders, renders);
        EXPECT_EQ (projectText(), afterTheEdit);
    }

    // Undo steps straight back over the theme edit, which shows the reshuffles left no entries in
    // between. Redo then returns to the state after the edit.
    ASSERT_TRUE (manager.undo());
    EXPECT_EQ (projectText(), beforeTheEdit);
    ASSERT_TRUE (manager.redo());

    // "Start" to "Build Down" draws the same content (the intro name, nothing else), yet the
    // section's type changed: one render, one entry.
    ASSERT_EQ (section (0)->type, startType);
    editor.setSectionType (buildDownType, section (0));
    EXPECT_EQ (manager.getHistorySize(), entries + 1);
    EXPECT_EQ (counter.renders, renders + 1);
    ASSERT_FALSE (manager.getScore()->parts.empty());
    // The first part of the score carries the new type.
    EXPECT_EQ (manager.getScore()->parts.front().marker.type, buildDownType);
    ASSERT_TRUE (manager.undo());
    // One undo restores the state after the theme edit, so the type change was exactly one entry.
    EXPECT_EQ (projectText(), afterTheEdit);
}

} // namespace
} // namespace orlavo

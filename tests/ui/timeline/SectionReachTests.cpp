// Every section of the project keeps a place on the timeline that can be seen, clicked and
// removed, whatever imports, tempo changes, added sections and drags did before: the player's
// edits on the real engine and the demo universes, shown by a real transport bar whose section
// views take synthetic mouse events.
#include "timeline/TimelineFixture.h"

#include "engine/AudioKernel.h"
#include "model/SectionLayout.h"
#include "support/ComponentTesting.h"
#include "support/DemoLibrary.h"
#include "ui/player/PlayerEditor.h"
#include "ui/timeline/ScoreView.h"
#include "ui/timeline/TimelineGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orlavo
{
namespace
{

using test::TestMouse;

// The player page's wiring between its edits and the transport bar, without the video: the
// video's length is set by each import, and a removal asked for by an erase button is carried out
// after the click, as the page does once its question is answered.
class SectionReach : public testing::Test,
                     public PlayerEditorListener,
                     public TransportComponentDelegate
{
protected:
    static constexpr int stripX = 12;
    static constexpr int stripY = 28;
    static constexpr int stripWidth = 1000;

    SectionReach()
    {
        kernel.setDelegate (&editor);
        manager.setPackageId (demo.library.getCurrentPackage()->id);
        transport.setBounds (0, 0, 1058, 150); // a strip of 1000 × 86 pixels at (12, 28)
    }

    ~SectionReach() override { kernel.setDelegate (nullptr); }

    // A video of the given length arrives, as the page's import completes.
    void import (double seconds)
    {
        duration = seconds;
        transport.setDuration (seconds);
        transport.rebuildSections();
        manager.getScore()->clear();
        editor.layoutSections (true, false, true);
    }

    ScoreView& strip() { return transport.getSlider().getScoreView(); }
    SectionView* view (int index) { return strip().getSectionView (index); }

    // A point of the view, in the transport bar's coordinates (y below the erase button).
    juce::Point<float> inView (int index, float x, float y = 60.0f)
    {
        return { static_cast<float> (stripX + view (index)->getX()) + x, static_cast<float> (stripY) + y };
    }

    juce::Point<float> centreOf (int index) { return inView (index, static_cast<float> (view (index)->getWidth()) / 2.0f); }

    int indexOfMarker (const TimeMarker* marker)
    {
        for (int i = 0; i < strip().getNumSectionViews(); ++i)
            if (view (i)->getMarker() == marker)
                return i;

        return -1;
    }

    // Every section has a view inside the strip, at least as wide as the strip allows for the
    // minimum, beside the others in the project's order, and a click on it reaches its own
    // section. Starts are ascending and inside the video, and distinct while the video has a
    // beat for every section.
    void expectEverySectionInReach()
    {
        const auto count = manager.getSectionCount();
        ASSERT_EQ (strip().getNumSectionViews(), count);
        const auto minimum = std::min (minimumSectionViewWidth, stripWidth / count);
        const auto lastBeat = lastBeatBeforeEnd (duration, manager.getTempo());
        const auto holdsAll = count <= lastBeat + 1;

        for (int i = 0; i < count; ++i)
        {
            SCOPED_TRACE (testing::Message() << "section " << i << " of " << count);
            auto* v = view (i);
            EXPECT_EQ (v->getMarker(), manager.getSection (i));
            EXPECT_TRUE (v->isVisible());
            EXPECT_GE (v->getWidth(), minimum);
            EXPECT_GE (v->getX(), 0);
            EXPECT_LE (v->getRight(), stripWidth);

            const auto beats = totalBeats (manager.getSection (i)->scoreTime);
            EXPECT_LE (beats, static_cast<double> (lastBeat));

            if (i > 0)
            {
                EXPECT_GE (v->getX(), view (i - 1)->getRight());
                const auto before = totalBeats (manager.getSection (i - 1)->scoreTime);

                if (holdsAll)
                    EXPECT_LT (before, beats);
                else
                    EXPECT_LE (before, beats);
            }
        }

        clicked.clear();
        TestMouse mouse (transport);

        for (int i = 0; i < count; ++i)
        {
            mouse.advanceClock (1000);
            mouse.click (centreOf (i));
        }

        std::vector<const TimeMarker*> expected;

        for (int i = 0; i < count; ++i)
            expected.push_back (manager.getSection (i));

        EXPECT_EQ (clicked, expected) << "a click on each view reaches its own section";
    }

    // Clicks the erase button of the marker's view, then removes what it asked for.
    void removeThroughItsButton (const TimeMarker* marker)
    {
        const auto i = indexOfMarker (marker);
        ASSERT_GE (i, 0);
        const auto width = view (i)->getWidth();
        {
            TestMouse mouse (transport);
            mouse.advanceClock (1000);
            mouse.click (inView (i, static_cast<float> (std::max (0, width - 30) + 2), 18.0f));
        }
        ASSERT_EQ (removalsAsked, (std::vector<const TimeMarker*> { marker }));
        removalsAsked.clear();
        EXPECT_TRUE (editor.removeSection (marker));
        EXPECT_EQ (manager.indexOfSection (marker), -1);
    }

    std::vector<int> typesOf()
    {
        std::vector<int> types;

        for (int i = 0; i < manager.getSectionCount(); ++i)
            types.push_back (manager.getSection (i)->type);

        return types;
    }

    // PlayerEditorListener (and the transport bar's pause, which is the same request).
    void pauseVideo() override {}
    double getVideoDuration() override { return duration; }
    void packageNameChanged (const std::string&) override {}
    void sectionsRebuilt() override { transport.rebuildSections(); }
    void sectionChanged (const TimeMarker* marker) override { transport.refreshSectionView (marker); }
    void allSectionsChanged() override { transport.refreshAllSectionViews(); }
    void tempoChanged (double tempo) override { transport.setTempo (tempo); }
    void waveformChanged (const TrackChange&) override {}

    // TransportComponentDelegate
    void togglePlayPause() override {}
    void playVideo() override {}
    void seekVideo (float) override {}
    void removeSectionClicked (SectionView* v) override { removalsAsked.push_back (v->getMarker()); }
    void sectionsMoved() override { editor.sectionsMoved(); }
    void sectionAdded() override { editor.sectionAdded(); }
    void sectionClicked (SectionView* v) override { clicked.push_back (v->getMarker()); }
    void sectionDoubleClicked (SectionView*) override {}

    test::DemoLibrary demo { juce::File (ORLAVO_DEMO_UNIVERSES_DIR) }; // 120 and 96 BPM
    SectionSettingsManager manager { &demo.library };
    AudioKernel kernel;
    PlayerEditor editor { manager, kernel, demo.library, *this };
    TransportComponent transport { this, &manager };
    double duration = 0.0;
    std::vector<const TimeMarker*> clicked;
    std::vector<const TimeMarker*> removalsAsked;
};

TEST_F (SectionReach, AShortClipsDefaultLayoutKeepsEverySectionInReachThroughAddsDragsAndRemovals)
{
    // 3 s at 120 BPM are 6 beats: the four default sections take one beat each, the last the rest.
    import (3.0);
    ASSERT_EQ (typesOf(), (std::vector<int> { startType, buildUpType, climaxType, sonicLogoType }));
    EXPECT_EQ (timelinetest::beatsOf (manager), (std::vector<double> { 0, 1, 2, 3 }));
    auto* climax = manager.getSection (2);
    EXPECT_TRUE (climax->usesTheme);
    expectEverySectionInReach();

    // "+" with the playhead in the last section (too short to split now), then the boundary
    // before the climax dragged onto the start before it: both 2-beat bounds conflict and the
    // boundary stays a beat away.
    transport.getSlider().setPosition (2.9);
    TestMouse mouse (transport);
    mouse.click (transport.getAddButton().getBounds().getCentre().toFloat());
    expectEverySectionInReach();

    const auto climaxAt = indexOfMarker (climax);
    ASSERT_GT (climaxAt, 1);
    mouse.advanceClock (1000);
    mouse.press (inView (climaxAt, 4.0f));
    mouse.drag (inView (climaxAt, 3.0f));
    mouse.drag (inView (0, 0.0f));
    mouse.release (inView (0, 0.0f));
    expectEverySectionInReach();

    // The climax, with its brand melody, swapped with the section after it by a body drag.
    const auto before = indexOfMarker (climax);
    ASSERT_LT (before + 1, manager.getSectionCount());
    mouse.advanceClock (1000);
    const auto from = centreOf (before);
    mouse.press (from);
    mouse.drag (from.translated (-2.0f, 0.0f));
    mouse.drag ({ static_cast<float> (stripX + stripWidth - 5), from.y });
    mouse.release ({ static_cast<float> (stripX + stripWidth - 5), from.y });
    EXPECT_GT (indexOfMarker (climax), before);
    EXPECT_TRUE (climax->usesTheme);
    expectEverySectionInReach();

    removeThroughItsButton (climax);
    expectEverySectionInReach();
}

TEST_F (SectionReach, ATenMinuteProjectOfFiftyFiveSectionsKeepsEveryOneInReachOverATenSecondClip)
{
    // The default layout of a 10-minute video, then 50 sections added with "+" along it.
    SectionLayoutInput input;
    input.duration = 600.0;
    input.tempo = 120.0;
    input.freshLayout = true;
    input.reset = true;
    const auto first = layoutSectionMarkers (manager.getProject().sections, input);
    manager.setTempo (first.tempo);
    manager.setDuration (first.duration);
    editor.setFreshLayout (false);

    for (int i = 0; manager.getSectionCount() < 55; ++i)
        manager.addSectionAt (std::fmod (i * 37.0, 600.0));

    const auto types = typesOf();

    // 10 s at 120 BPM are 20 beats: too few for 55 sections, so views share the strip instead.
    import (10.0);
    EXPECT_EQ (typesOf(), types);
    expectEverySectionInReach();

    // The erase button of a view 18 pixels wide still shows enough of itself to be clicked.
    auto kept = types;
    kept.erase (kept.begin() + 30);
    ASSERT_EQ (view (30)->getWidth(), 18);
    removeThroughItsButton (manager.getSection (30));
    EXPECT_EQ (typesOf(), kept);
    expectEverySectionInReach();

    // At 96 BPM, then over a clip long enough to give every section a beat of its own.
    editor.choosePackage (&demo.package (1));
    expectEverySectionInReach();
    import (40.0);
    EXPECT_EQ (typesOf(), kept);
    expectEverySectionInReach();

    // A drag inside a middle view (narrow, so all of it is an edge zone) onto the start before
    // it: the starts stay distinct.
    TestMouse mouse (transport);
    const auto from = centreOf (20);
    mouse.press (from);
    mouse.drag (from.translated (-1.0f, 0.0f));
    mouse.release (inView (19, 0.0f));
    expectEverySectionInReach();
}

TEST_F (SectionReach, SevenSectionsOnAnotherUniverseKeepTheirSilenceOverATenSecondClip)
{
    import (30.0);
    ASSERT_EQ (manager.getSectionCount(), 5);

    // Two sections added with "+", at the playhead, and the last section made a "Silence".
    TestMouse mouse (transport);

    for (const auto seconds : { 5.0, 20.0 })
    {
        transport.getSlider().setPosition (seconds);
        mouse.click (transport.getAddButton().getBounds().getCentre().toFloat());
    }

    ASSERT_EQ (manager.getSectionCount(), 7);
    editor.setSectionType (silenceType, manager.getSection (6));
    editor.choosePackage (&demo.package (1));
    const auto types = typesOf();
    EXPECT_EQ (types.back(), silenceType);

    import (10.0);
    EXPECT_EQ (typesOf(), types);
    expectEverySectionInReach();

    removeThroughItsButton (manager.getSection (6));
    expectEverySectionInReach();
}

} // namespace
} // namespace orlavo

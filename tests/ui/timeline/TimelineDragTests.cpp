#include "timeline/TimelineFixture.h"

#include "support/ComponentTesting.h"
#include "ui/lookandfeel/TimelineSliderLookAndFeel.h"
#include "ui/timeline/TimelineGeometry.h"
#include "ui/timeline/TimelineSlider.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using namespace timelinetest;
using test::TestMouse;

// Every report of a timeline slider, in order.
class RecordingSliderListener final : public TimelineSliderDelegate
{
public:
    std::vector<std::string> events;

    // When set, its markers are sorted on "moved", as the player page sorts them.
    SectionSettingsManager* sortedManager = nullptr;

    void sectionsMoved() override
    {
        events.push_back ("moved");

        if (sortedManager != nullptr)
            sortTimeMarkers (sortedManager->getProject().sections);
    }
    void dragPositionChanged (ScoreTime t, bool stillDragging) override { events.push_back ("drag " + describe (t) + (stillDragging ? "" : " end")); }
    void removeSectionClicked (SectionView*) override { events.push_back ("remove"); }
    void sectionClicked (SectionView*) override { events.push_back ("click"); }
    void sectionDoubleClicked (SectionView*) override { events.push_back ("double"); }
};

// Presses at the first point, drags through the others, releases at the last. A drag starts as
// an edge drag only when its first step lies in an edge zone.
void dragThrough (TestMouse& mouse, std::initializer_list<juce::Point<float>> points)
{
    const std::vector<juce::Point<float>> path (points);
    mouse.press (path.front());

    for (size_t i = 1; i < path.size(); ++i)
        mouse.drag (path[i]);

    mouse.release (path.back());
}

// A slider 1000 pixels wide over 40 s at 120 BPM: a beat is 12.5 pixels.
class SliderDrags : public testing::Test
{
protected:
    void show (const std::vector<int>& beats, double tempo = 120.0, double duration = 40.0, const std::vector<int>& types = {})
    {
        testcatalogue::fillStandard (library);
        setSections (manager, beats, types);
        slider.setBounds (0, 0, 1000, 150);
        slider.setTimeRange (duration);
        slider.rebuildSections();
        slider.setTempoAndDuration (tempo, duration);
    }

    static juce::Point<float> onStrip (float x) { return { x, 28.0f + 50.0f }; }
    ScoreView& strip() { return slider.getScoreView(); }

    void SetUp() override { slider.setLookAndFeel (&lookAndFeel); }
    void TearDown() override { slider.setLookAndFeel (nullptr); }

    AssetLibrary library;
    SectionSettingsManager manager { &library };
    RecordingSliderListener listener;
    TimelineSliderLookAndFeel lookAndFeel;
    TimelineSlider slider { &listener, &manager };
};

TEST_F (SliderDrags, ViewsSpanTheirSectionsAndSitSortedInMarkerOrder)
{
    show ({ 0, 24, 48 });
    ASSERT_EQ (strip().getNumSectionViews(), 3);

    const juce::Rectangle<int> expected[] = { { 0, 0, 300, 86 }, { 300, 0, 300, 86 }, { 600, 0, 400, 86 } };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* view = strip().getSectionView (i);
        EXPECT_EQ (view->getBounds(), expected[i]);
        EXPECT_EQ (view->getMarker(), manager.getSection (i));
        EXPECT_EQ (view->isFirstSection, i == 0);
        EXPECT_EQ (view->isLastSection, i == 2);
        EXPECT_TRUE (view->isVisible());
    }
}

TEST_F (SliderDrags, AnEdgeDragReportsEachSnappedStepThenWritesTheMarkerOnRelease)
{
    show ({ 0, 24, 48 });
    TestMouse mouse (slider);

    // The left edge of the second section, from beat 24 (x 300) to beat 30 (x 375).
    mouse.press (onStrip (305.0f));
    mouse.drag (onStrip (310.0f));
    mouse.drag (onStrip (340.0f));
    mouse.drag (onStrip (372.0f));
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 24, 48 })) << "nothing is written during the drag";
    EXPECT_EQ (strip().getSectionView (1)->getX(), 375);
    mouse.release (onStrip (375.0f));

    EXPECT_EQ (listener.events, (std::vector<std::string> { "drag 25", "drag 27", "drag 30", "drag 30 end", "moved" }));
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 30, 48 }));
    EXPECT_EQ (strip().getSectionView (0)->getWidth(), 375);
}

TEST_F (SliderDrags, AReleaseExactlyOnABeatIsWritten)
{
    // The pointer at x 250 is exactly beat 20: the snapped start equals the pointer's position.
    show ({ 0, 24, 48 });
    TestMouse mouse (slider);
    dragThrough (mouse, { onStrip (305.0f), onStrip (303.0f), onStrip (250.0f) });

    EXPECT_EQ (listener.events, (std::vector<std::string> { "drag 24", "drag 20", "drag 20 end", "moved" }));
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 20, 48 }));
}

TEST_F (SliderDrags, AnEdgeReleasedWhereItStartedWritesNothing)
{
    show ({ 0, 24, 48 });
    TestMouse mouse (slider);
    mouse.press (onStrip (305.0f));
    mouse.drag (onStrip (320.0f));
    mouse.release (onStrip (301.0f));

    EXPECT_EQ (listener.events, (std::vector<std::string> { "drag 26", "drag 24 end" }));
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 24, 48 }));
}

TEST_F (SliderDrags, TheRightEdgeMovesTheNextStartAndKeepsTwoBeatsToItsNeighbours)
{
    const struct
    {
        const char* what;
        float to;
        std::vector<double> after;
    } cases[] = {
        { "to the next section's start", 600.0f, { 0, 46, 48 } },
        { "past the previous start", 10.0f, { 0, 2, 48 } },
        { "outside the strip", -400.0f, { 0, 2, 48 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        listener.events.clear();
        show ({ 0, 24, 48 });
        TestMouse mouse (slider);
        dragThrough (mouse, { onStrip (295.0f), onStrip (296.0f), onStrip (c.to) }); // the first section's right zone
        EXPECT_EQ (beatsOf (manager), c.after);
        EXPECT_EQ (listener.events.back(), "moved");
    }
}

TEST_F (SliderDrags, ABodyDragSwapsAndCommitsInEitherDirection)
{
    const struct
    {
        const char* what;
        float from, to;
        std::vector<double> after;
        int draggedAt; // where the dragged section's marker ends up
        std::vector<std::string> events;
    } cases[] = {
        // 40 s at 120 BPM, sections at 0, 0.25 and 0.5: the middle one past the third's start.
        { "to the right", 300.0f, 560.0f, { 0, 20, 60 }, 2, { "moved" } },
        { "to the left", 700.0f, 430.0f, { 0, 20, 60 }, 1, { "moved" } },
        // Nothing moved, so nothing is reported (and nothing rendered again).
        { "short of a neighbour", 300.0f, 400.0f, { 0, 20, 40 }, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        listener.events.clear();
        show ({ 0, 20, 40 });
        const auto draggedIndex = c.from < 500.0f ? 1 : 2;
        auto* dragged = manager.getSection (draggedIndex);

        TestMouse mouse (slider);
        dragThrough (mouse, { onStrip (c.from), onStrip (c.from - 5.0f), onStrip (c.to) });

        EXPECT_EQ (listener.events, c.events);

        // The markers are written in view order; the page re-sorts them on "moved".
        sortTimeMarkers (manager.getProject().sections);
        EXPECT_EQ (beatsOf (manager), c.after);
        EXPECT_EQ (manager.indexOfSection (dragged), c.draggedAt);
    }
}

TEST_F (SliderDrags, AfterEveryReleaseTheViewsSitOnTheMarkersAndSectionsKeepTheirBeats)
{
    // Each view spans its marker's section, in the markers' order, as the page leaves them.
    const auto expectViewsOnMarkers = [this] (double duration)
    {
        ASSERT_EQ (strip().getNumSectionViews(), manager.getSectionCount());

        for (int i = 0; i < manager.getSectionCount(); ++i)
        {
            SCOPED_TRACE (i);
            auto* view = strip().getSectionView (i);
            EXPECT_EQ (view->getMarker(), manager.getSection (i));
            const auto start = totalBeats (manager.getSection (i)->scoreTime) * 0.5 / duration;
            const auto end = i + 1 < manager.getSectionCount() ? totalBeats (manager.getSection (i + 1)->scoreTime) * 0.5 / duration : 1.0;
            EXPECT_EQ (view->getX(), static_cast<int> (std::ceil (1000.0 * start - 1.0e-4)));
            EXPECT_EQ (view->getRight(), std::max (view->getX(), static_cast<int> (std::floor (1000.0 * end + 1.0e-4))));
        }
    };
    listener.sortedManager = &manager;

    // 3.25 s at 120 BPM are 6.5 beats, about 154 px each: sections of 2, 2 and 2.5 beats. The
    // last one dragged left past the middle's start swaps with it; the middle one, 2 beats long,
    // then starts at beat 4.5 and keeps its 2 beats from beat 4, the fraction of the end with it.
    {
        SCOPED_TRACE ("a swap at the end of a short video");
        show ({ 0, 2, 4 }, 120.0, 3.25);
        auto* last = manager.getSection (2);
        TestMouse mouse (slider);
        dragThrough (mouse, { onStrip (700.0f), onStrip (695.0f), onStrip (250.0f) });

        EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 2, 4 }));
        EXPECT_EQ (manager.indexOfSection (last), 1);
        expectViewsOnMarkers (3.25);

        // The edge between the two keeps both at 2 beats or more, wherever it is dragged.
        dragThrough (mouse, { onStrip (622.0f), onStrip (624.0f), onStrip (330.0f) });
        EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 2, 4 }));
        dragThrough (mouse, { onStrip (622.0f), onStrip (624.0f), onStrip (990.0f) });
        EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 2, 4 }));
        expectViewsOnMarkers (3.25);
    }

    // A 3-second video laid out before it had room: four sections at beat 0, three of them of no
    // length. Dragging the one that shows sends those past it, yet none to the video's end.
    {
        SCOPED_TRACE ("sections of no length");
        show ({ 0, 0, 0, 0 }, 120.0, 3.0);
        TestMouse mouse (slider);
        dragThrough (mouse, { onStrip (500.0f), onStrip (495.0f) });

        for (const auto beats : beatsOf (manager))
            EXPECT_LT (beats, 6.0);

        expectViewsOnMarkers (3.0);
    }
}

TEST_F (SliderDrags, ASectionWhoseMarkerIsGoneIsNeverWritten)
{
    show ({ 0, 24, 48 });

    // The markers leave the project (as through an undo) while the views still point at them;
    // they stay alive here so that the check itself reads nothing freed.
    auto gone = std::move (manager.getProject().sections);
    setSections (manager, { 0, 24, 48 });

    TestMouse mouse (slider);
    dragThrough (mouse, { onStrip (305.0f), onStrip (310.0f), onStrip (372.0f) });
    dragThrough (mouse, { onStrip (450.0f), onStrip (455.0f), onStrip (850.0f) });

    EXPECT_EQ (totalBeats (gone[1]->scoreTime), 24.0);
    EXPECT_EQ (totalBeats (gone[2]->scoreTime), 48.0);
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 24, 48 }));
    EXPECT_EQ (std::count (listener.events.begin(), listener.events.end(), "moved"), 0) << "nothing was written, so no move is reported";
}

TEST_F (SliderDrags, AReleaseThatMovesNoSectionChangesNothing)
{
    // A press and release on a section's body, with the jitter of a real click, and a drag that
    // stops short of any neighbour: no marker is written, nothing is reported (so nothing is
    // rendered), and every view keeps its place, even where the sections are stacked at 0.
    const struct
    {
        const char* what;
        std::vector<int> beats;
        float from, to;
    } cases[] = {
        { "a click on the last of five sections stacked at 0", { 0, 0, 0, 0, 0 }, 500.0f, 501.0f },
        { "a click on a section of a spread row", { 0, 20, 40 }, 400.0f, 401.0f },
        { "a drag short of the next section", { 0, 20, 40 }, 300.0f, 420.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        listener.events.clear();
        show (c.beats);

        std::vector<juce::Rectangle<int>> bounds;
        std::vector<TimeMarker*> order;

        for (int i = 0; i < strip().getNumSectionViews(); ++i)
        {
            bounds.push_back (strip().getSectionView (i)->getBounds());
            order.push_back (strip().getSectionView (i)->getMarker());
        }

        const auto before = beatsOf (manager);
        TestMouse mouse (slider);
        dragThrough (mouse, { onStrip (c.from), onStrip (c.to) });

        EXPECT_TRUE (listener.events.empty());
        EXPECT_EQ (beatsOf (manager), before);

        for (int i = 0; i < strip().getNumSectionViews(); ++i)
        {
            EXPECT_EQ (strip().getSectionView (i)->getBounds(), bounds[static_cast<size_t> (i)]) << "at " << i;
            EXPECT_EQ (strip().getSectionView (i)->getMarker(), order[static_cast<size_t> (i)]) << "at " << i;
        }
    }
}

TEST_F (SliderDrags, AfterAnyReleaseTheWindowShowsEveryViewAtRest)
{
    // 30 s at 120 BPM over 1000 pixels: Start, Build Up, Climax (x 400 to 700), Build Down and
    // Sonic Logo. The window's picture is painted again only where something asked for it, so a
    // view that changes its look without a repaint stays drawn as it was. After the release the
    // pointer leaves from the strip without crossing the slider's own area (the slider repaints
    // itself whole when the pointer enters or leaves it), as it does towards the video above.
    const std::vector<int> beats { 0, 12, 24, 42, 54 };
    const std::vector<int> types { startType, buildUpType, climaxType, buildDownType, sonicLogoType };
    const auto away = juce::Point<float> { 500.0f, -200.0f };

    const struct
    {
        const char* what;
        std::vector<float> path; // pressed at the first x, dragged through the others, released at the last
        bool moves;
    } cases[] = {
        { "a body drag of 12 pixels that moves nothing", { 550.0f, 556.0f, 562.0f }, false },
        { "a body drag back to where it started", { 550.0f, 590.0f, 550.0f }, false },
        { "a body drag past the next section's start", { 550.0f, 545.0f, 880.0f }, true },
        { "an edge drag that moves the boundary", { 405.0f, 410.0f, 450.0f }, true },
        { "an edge drag released where it started", { 405.0f, 420.0f, 401.0f }, false },
        { "an edge drag of one step", { 405.0f, 401.0f }, false },
        { "a drag from the left edge zone into the body", { 410.0f, 440.0f, 422.0f }, false },
        { "a drag from the right edge zone into the body", { 690.0f, 660.0f, 678.0f }, false },
        { "a press and release without a drag", { 550.0f }, false },
        { "a press and release in an edge zone", { 405.0f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        show (beats, 120.0, 30.0, types);
        TestMouse mouse (slider);
        const auto atRest = mouse.shownPicture();

        mouse.press (onStrip (c.path.front()));

        for (size_t i = 1; i < c.path.size(); ++i)
            mouse.drag (onStrip (c.path[i]));

        mouse.release (onStrip (c.path.back()));
        mouse.exit (away);

        // A scaled icon painted again over a part of it may differ by a level where it is cut.
        constexpr int levels = 2;
        const auto shown = mouse.shownPicture();
        EXPECT_EQ (test::differingPixels (shown, test::renderComponent (slider), levels), 0) << "pixels not drawn as the views now are";

        if (! c.moves)
        {
            EXPECT_EQ (test::differingPixels (shown, atRest, levels), 0) << "pixels changed by a gesture that moved nothing";
        }
    }
}

TEST_F (SliderDrags, WithoutAVideoOrATempoNoViewShowsOrTakesAClickAndDragsDoNothing)
{
    // No video loaded (duration 0, as at start and after New), or a tempo that cannot place
    // anything. The minimum width is for sections over a video: here every view is hidden and
    // has no width, so that no click on the strip reaches a section.
    const struct
    {
        double tempo;
        double duration;
    } cases[] = {
        { 120.0, 0.0 },
        { 0.0, 40.0 },
        { -120.0, 40.0 },
        { std::numeric_limits<double>::quiet_NaN(), 40.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tempo) + " BPM over " + juce::String (c.duration) + " s");
        listener.events.clear();
        show ({ 0, 24, 48 }, c.tempo, c.duration);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (strip().getSectionView (i)->position, 0.0f);
            EXPECT_FALSE (strip().getSectionView (i)->isVisible());
            EXPECT_EQ (strip().getSectionView (i)->getWidth(), 0);
        }

        TestMouse mouse (slider);

        for (const auto x : { 5.0f, 15.0f, 45.0f, 75.0f, 500.0f, 980.0f, 995.0f })
            mouse.click (onStrip (x));

        dragThrough (mouse, { onStrip (995.0f), onStrip (990.0f), onStrip (500.0f) });
        dragThrough (mouse, { onStrip (10.0f), onStrip (12.0f), onStrip (500.0f) });

        EXPECT_EQ (listener.events, std::vector<std::string>());
        EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 24, 48 }));
    }

    // Once a video gives them a place, the views show.
    show ({ 0, 24, 48 });

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (strip().getSectionView (i)->isVisible());
}

TEST_F (SliderDrags, SectionsAtTheSamePositionKeepTheirOrder)
{
    // Forty sections stacked at 0 and one at beat 40; dragging the last one's start later writes
    // it, and the row is sorted again from the markers. The stacked ones keep 24 pixels each, so
    // the last view starts at 960.
    std::vector<int> beats (40, 0);
    beats.push_back (40);
    show (beats);

    std::vector<TimeMarker*> before;
    for (int i = 0; i < strip().getNumSectionViews(); ++i)
        before.push_back (strip().getSectionView (i)->getMarker());

    TestMouse mouse (slider);
    dragThrough (mouse, { onStrip (962.0f), onStrip (964.0f), onStrip (990.0f) });
    ASSERT_FALSE (listener.events.empty());
    EXPECT_EQ (listener.events.back(), "moved");
    EXPECT_GT (totalBeats (manager.getSection (40)->scoreTime), 40.0);

    for (int i = 0; i < strip().getNumSectionViews(); ++i)
        EXPECT_EQ (strip().getSectionView (i)->getMarker(), before[static_cast<size_t> (i)]) << "at " << i;
}

TEST_F (SliderDrags, EdgeDragsNeverStartBeforeTheVideo)
{
    // The second section starts one beat after the first, the third one beat after that: moving
    // the second start down is bounded above by beat 0.
    show ({ 0, 1, 1 });
    strip().sectionEdgeDragged (strip().getSectionView (0), true, 0.0f, true);
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 0, 1 }));
    EXPECT_EQ (listener.events, (std::vector<std::string> { "drag 0 end", "moved" }));

    listener.events.clear();
    strip().sectionEdgeDragged (strip().getSectionView (2), true, 0.5f, true);
    strip().sectionEdgeDragged (nullptr, false, 0.5f, true);
    EXPECT_TRUE (listener.events.empty()) << "the last view's right edge and a null view do nothing";
}

TEST_F (SliderDrags, SectionsMovedReachesTheListenerBeforeTheSliderLaysItselfOut)
{
    // The listener puts the strip out of place; the slider's own layout, which follows the report,
    // puts it back.
    class DisplacingListener final : public TimelineSliderDelegate
    {
    public:
        TimelineSlider* slider = nullptr;

        void sectionsMoved() override { slider->getScoreView().setBounds (0, 0, 1, 1); }
        void dragPositionChanged (ScoreTime, bool) override {}
        void removeSectionClicked (SectionView*) override {}
        void sectionClicked (SectionView*) override {}
        void sectionDoubleClicked (SectionView*) override {}
    };

    testcatalogue::fillStandard (library);
    setSections (manager, { 0, 24, 48 });
    DisplacingListener displacing;
    TimelineSlider observed { &displacing, &manager };
    displacing.slider = &observed;
    observed.setBounds (0, 0, 1000, 150);

    observed.sectionsMoved();
    EXPECT_EQ (observed.getScoreView().getBounds(), (juce::Rectangle<int> { 0, 28, 1000, 86 }));
}

TEST_F (SliderDrags, ClicksAndRemovalsTravelUpTheRelay)
{
    show ({ 0, 24, 48 });
    TestMouse mouse (slider);
    mouse.click (onStrip (450.0f));
    mouse.advanceClock (100);
    mouse.click (onStrip (450.0f));
    mouse.advanceClock (1000);
    mouse.click ({ 600.0f - 18.0f, 28.0f + 18.0f });
    EXPECT_EQ (listener.events, (std::vector<std::string> { "click", "click", "double", "remove" }));
}

TEST_F (SliderDrags, TheThumbFollowsTheValueAndAPressOnItMovesTheSlider)
{
    show ({ 0, 24, 48 });
    slider.setPosition (0.0);
    EXPECT_EQ (slider.getThumb().getBounds(), (juce::Rectangle<int> { -7, 0, 14, 121 }));
    slider.setPosition (40.0);
    EXPECT_EQ (slider.getThumb().getX(), 1000 - 7);
    slider.setPosition (10.0);
    EXPECT_EQ (slider.getThumb().getX(), 250 - 7);

    TestMouse mouse (slider);
    mouse.click ({ 250.0f, 10.0f });
    EXPECT_NEAR (slider.getValue(), 10.0, 0.05);
    mouse.click ({ 500.0f, 10.0f });
    EXPECT_NEAR (slider.getValue(), 20.0, 0.05);
}

TEST_F (SliderDrags, ATimeRangeOfZeroIsZeroToOne)
{
    slider.setTimeRange (0.0);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 1.0);
    slider.setTimeRange (12.5);
    EXPECT_EQ (slider.getMaximum(), 12.5);
}

} // namespace
} // namespace orlavo

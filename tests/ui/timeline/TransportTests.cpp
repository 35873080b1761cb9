/*
 * Tests the transport bar as a plain component, driven by TestMouse in the bar's own coordinates.
 * Each test sets up sections by beat, moves the pointer or calls the bar directly, then checks
 * three things: the text and place of the time label, the strings the listener collected in
 * events, and the beats left in the manager. Most tests call show with a list of beats first. They
 * clear listener.events before the action so that only that action's events are compared.
 */
#include "timeline/TimelineFixture.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using namespace timelinetest;
using test::TestMouse;

using TransportBar = TransportFixture;

TEST_F (TransportBar, TheTimeLabelShowsFlooredMinutesSecondsAndHundredths)
{
    // A long duration, so that every time in the table below lies within it.
    transport.setDuration (7000.0);

    // Hundredths are floored, not rounded: 59.999 gives 00:59:99 rather than 01:00:00, and 65.07
    // gives 06. Minutes are not capped at two digits: 6000 s gives 100.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "00:00:00" },
        { 65.25, "01:05:25" },
        { 59.999, "00:59:99" },
        { 600.0, "10:00:00" },
        { 6000.0, "100:00:00" },
        { 65.07, "01:05:06" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        transport.setTime (c.seconds, true);
        EXPECT_EQ (transport.getTimeLabel().getText(), c.text);
        EXPECT_TRUE (transport.getTimeLabel().isVisible());
    }

    // With false as the second argument the label is hidden, whatever the time.
    transport.setTime (1.0, false);
    EXPECT_FALSE (transport.getTimeLabel().isVisible());
}

TEST_F (TransportBar, ChildrenSitBesideEachOther)
{
    // The slider starts at x 12 and is 1000 wide. The add button starts 6 px past the slider's
    // right edge (1012 + 6 = 1018).
    EXPECT_EQ (transport.getSlider().getBounds(), (juce::Rectangle<int> { 12, 0, 1000, 150 }));
    EXPECT_EQ (transport.getAddButton().getBounds(), (juce::Rectangle<int> { 1018, 28, 28, 86 }));
    EXPECT_EQ (transport.getTimeLabel().getText(), "00:00:00");
}

TEST_F (TransportBar, ASliderDragPausesSeeksAndResumesOnlyWhenTheVideoPlayed)
{
    // The same drag runs once while playing and once while paused. Only the playing run expects a
    // closing "play".
    for (const auto playing : { true, false })
    {
        SCOPED_TRACE (playing);
        show ({ 0, 24, 48 });
        listener.events.clear();
        transport.setPlaying (playing);

        // On the ruler, above the sections: the slider itself takes the press.
        TestMouse mouse (transport);
        // x 262 in the bar is x 250 on the slider: a quarter of 1000 px, so 10 of the 40 seconds.
        mouse.press ({ 12.0f + 250.0f, 10.0f });
        EXPECT_TRUE (transport.getSlider().isDragging());
        EXPECT_TRUE (transport.getTimeLabel().isVisible());
        EXPECT_EQ (transport.getTimeLabel().getText(), "00:10:00");

        mouse.drag ({ 12.0f + 500.0f, 10.0f });
        EXPECT_EQ (transport.getTimeLabel().getText(), "00:20:00");
        // The label is 52 wide and centred on the pointer, so x = 512 - 26. Its y is 150 - 29 + 6
        // = 127.
        EXPECT_EQ (transport.getTimeLabel().getBounds(), (juce::Rectangle<int> { 12 + 500 - 26, 150 - 29 + 6, 52, 14 }));

        // The video's position updates leave the value under the pointer alone.
        transport.setPosition (3.0);
        // While the slider is held, position updates from the video do not move its value. After
        // the release, the same call does move it (see the end of the loop).
        EXPECT_DOUBLE_EQ (transport.getSlider().getValue(), 20.0);

        mouse.release ({ 12.0f + 500.0f, 10.0f });
        EXPECT_FALSE (transport.getSlider().isDragging());
        EXPECT_FALSE (transport.getTimeLabel().isVisible());

        // There is one seek for the press and one for each drag step, and none for the release.
        // "play" comes last, and only if the video was playing before.
        std::vector<std::string> expected { "pause", "seek 10.00", "seek 20.00" };
        if (playing)
            expected.push_back ("play");
        EXPECT_EQ (listener.events, expected);

        transport.setPosition (3.0);
        EXPECT_DOUBLE_EQ (transport.getSlider().getValue(), 3.0);
    }
}

TEST_F (TransportBar, ABoundaryDragShowsItsTimeAtItsPlaceAndHidesItOnRelease)
{
    show ({ 0, 24, 48 });
    TestMouse mouse (transport);
    mouse.press (onStrip (305.0f));
    mouse.drag (onStrip (310.0f));
    // 80 beats span 1000 px, so 12.5 px per beat. The boundary at beat 24 sits at x 300, and 372
    // px is 29.76 beats, which lands on beat 30.
    mouse.drag (onStrip (372.0f));

    // Beat 30 at 120 BPM: 15 s, at x 375 of the strip.
    EXPECT_TRUE (transport.getTimeLabel().isVisible());
    EXPECT_EQ (transport.getTimeLabel().getText(), "00:15:00");
    // The label is centred on the boundary's new place (x 375 of the strip), offset by the
    // slider's 12.
    EXPECT_EQ (transport.getTimeLabel().getX(), 12 + 375 - 26);

    mouse.release (onStrip (372.0f));
    EXPECT_FALSE (transport.getTimeLabel().isVisible());
    // The boundary drag reports a single "moved", on release, and no seeks.
    EXPECT_EQ (listener.events, (std::vector<std::string> { "moved" }));
    EXPECT_EQ (beatsOf (manager), (std::vector<double> { 0, 30, 48 }));
}

TEST_F (TransportBar, WithoutATempoNoBoundaryTimeIsShown)
{
    show ({ 0, 24, 48 }, 0.0);
    // Calls the drag callback directly. With no tempo the label gets empty bounds and keeps its
    // old text.
    transport.dragPositionChanged ({ 7, 2, 0.0 }, true);
    EXPECT_TRUE (transport.getTimeLabel().getBounds().isEmpty());
    EXPECT_EQ (transport.getTimeLabel().getText(), "00:00:00");
}

TEST_F (TransportBar, PlusSplitsTheSectionUnderThePlayhead)
{
    const struct
    {
        const char* what;
        std::vector<int> beats;
        double duration;
        bool playing;
        double at;
        std::vector<std::string> events;
        // At 120 BPM, 15 s is beat 30, inside section 24 to 48, and the split adds 36. At 12.5 s,
        // beat 25 lies in section 24 to 27, which is only 3 beats, so nothing is split. A playing
        // video is toggled to a pause before any split and is not resumed. With duration 0 nothing
        // happens at all.
        std::vector<double> after;
    } cases[] = {
        { "no video loaded", { 0, 24, 48 }, 0.0, false, 0.5, {}, { 0, 24, 48 } },
        { "while paused", { 0, 24, 48 }, 40.0, false, 15.0, { "added" }, { 0, 24, 36, 48 } },
        { "while playing: paused first, not resumed", { 0, 24, 48 }, 40.0, true, 15.0, { "toggle", "added" }, { 0, 24, 36, 48 } },
        { "over a section shorter than 4 beats: nothing split, nothing to render", { 0, 24, 27 }, 40.0, false, 12.5, {}, { 0, 24, 27 } },
        { "the same while playing: paused, nothing else", { 0, 24, 27 }, 40.0, true, 12.5, { "toggle" }, { 0, 24, 27 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        show (c.beats, 120.0, c.duration);
        transport.setPosition (c.at);
        transport.setPlaying (c.playing);
        // Cleared after setPlaying, so only the events caused by the click are compared.
        listener.events.clear();

        TestMouse mouse (transport);
        mouse.click (transport.getAddButton().getBounds().getCentre().toFloat());

        EXPECT_EQ (listener.events, c.events);
        EXPECT_EQ (beatsOf (manager), c.after);
        // The score view rebuilds one section view per beat left in the manager.
        EXPECT_EQ (transport.getSlider().getScoreView().getNumSectionViews(), static_cast<int> (c.after.size()));
    }
}

TEST_F (TransportBar, EveryHopDoesNothingWithoutAListener)
{
    testcatalogue::fillStandard (library);
    setSections (manager, { 0, 24, 48 });
    manager.setTempo (120.0);
    manager.setDuration (40.0);

    // The bar is built with a null listener, so every action below runs with no one to receive it.
    TransportComponent orphan { nullptr, &manager };
    orphan.setBounds (0, 0, 1058, 150);
    orphan.setDuration (40.0);
    orphan.rebuildSections();
    orphan.setTempo (120.0);
    orphan.setPlaying (true);

    TestMouse mouse (orphan);
    mouse.click (onStrip (450.0f));
    mouse.click (onStrip (450.0f));
    mouse.press (onStrip (305.0f));
    mouse.drag (onStrip (310.0f));
    mouse.drag (onStrip (372.0f));
    mouse.release (onStrip (372.0f));
    mouse.click ({ 12.0f + 500.0f, 10.0f });
    mouse.click (orphan.getAddButton().getBounds().getCentre().toFloat());
    // This is the erase button's spot, the same as onStrip (600 - 18, 18), but written in the
    // bar's own coordinates.
    mouse.click ({ 12.0f + 600.0f - 18.0f, 28.0f + 18.0f });

    // The edge drag still reaches the markers: the strip's own listener is the slider.
    EXPECT_EQ (manager.getSectionCount(), 4);
}

TEST_F (TransportBar, SectionActionsTravelUpToTheListener)
{
    show ({ 0, 24, 48 });
    TestMouse mouse (transport);
    mouse.click (onStrip (450.0f));
    // 200 ms after the first click, the second counts as a double click and yields both "click"
    // and "double". The 1000 ms gap that follows keeps the erase click from joining them.
    mouse.advanceClock (200);
    mouse.click (onStrip (450.0f));
    mouse.advanceClock (1000);
    mouse.click (onStrip (600.0f - 18.0f, 18.0f));
    EXPECT_EQ (listener.events, (std::vector<std::string> { "click 1", "click 1", "double 1", "remove 1" }));
}

TEST_F (TransportBar, InARowOfMoreSectionsThanPixelsOnlyViewsWithAWidthHaveChildrenAndTheyStillWork)
{
    // 3,000 sections on 80 beats of a 1000-pixel strip: groups stacked on each beat, where only
    // the last of a group has a width.
    std::vector<int> beats;

    // Integer division maps 3000 sections onto beats 0 to 79, with 37 or 38 sections on each beat.
    for (int i = 0; i < 3000; ++i)
        beats.push_back (i * 80 / 3000);

    show (beats);
    auto& strip = transport.getSlider().getScoreView();
    ASSERT_EQ (strip.getNumSectionViews(), 3000);
    std::vector<int> wide, withWrongChildren;

    for (int i = 0; i < strip.getNumSectionViews(); ++i)
    {
        auto* v = view (i);

        if (v->getWidth() > 0)
            wide.push_back (i);

        // A view with a width must have exactly 5 children, and a zero-width view none.
        if (v->getNumChildComponents() != (v->getWidth() > 0 ? 5 : 0))
            withWrongChildren.push_back (i);
    }

    EXPECT_EQ (withWrongChildren.size(), 0u) << "views whose children do not match their width";
    // One wide view for each of the 80 beats.
    ASSERT_EQ (wide.size(), 80u);

    // The last view of a group is clicked, double clicked and asked to go like any other.
    const auto i = wide[40];
    const auto left = static_cast<float> (view (i)->getX());
    const auto right = static_cast<float> (view (i)->getRight());
    EXPECT_EQ (view (i)->getTypeLabel().getText(), "Start");
    TestMouse mouse (transport);
    mouse.click (onStrip (right - 3.0f));
    mouse.advanceClock (200);
    mouse.click (onStrip (right - 3.0f));
    mouse.advanceClock (1000);
    mouse.click (onStrip (left + 2.0f, 18.0f)); // the erase button, which sticks out to the left

    // Uses the view's own index, which may differ from its position i in the strip.
    const auto index = std::to_string (view (i)->getIndex());
    EXPECT_EQ (listener.events, (std::vector<std::string> { "click " + index, "click " + index, "double " + index, "remove " + index }));
}

} // namespace
} // namespace orlavo

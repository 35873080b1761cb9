/*
 * Checks one section view on its own: which part of it a press lands in, what its drags, clicks,
 * double clicks and erase button report to its delegate, when its handles show, and how it draws
 * its block, name and brand mark. A recording delegate turns each callback into a string, so a
 * test compares the whole sequence at once. The gesture tests put one view at x 200 inside a
 * 1000-pixel parent strip and drive it with synthetic mouse events in strip coordinates. The look
 * tests build views with no parent and read their children or a rendered image.
 */
#include "model/Palette.h"
#include "model/TimeMarker.h"
#include "support/ComponentTesting.h"
#include "ui/timeline/SectionView.h"
#include "ui/timeline/SectionViewDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlavo
{
namespace
{

using test::TestMouse;

class RecordingSectionDelegate final : public SectionViewDelegate
{
public:
    // One string per callback, in arrival order; tests clear it before each case.
    std::vector<std::string> events;

    void removeSectionClicked (SectionView*) override { events.push_back ("remove"); }
    void sectionClicked (SectionView*) override { events.push_back ("click"); }
    void sectionDoubleClicked (SectionView*) override { events.push_back ("double"); }

    void sectionEdgeDragged (SectionView*, bool rightEdge, float position, bool released) override
    {
        // The position is printed to three decimals, so "left 0.211" in a case reads as the
        // pointer at strip x 211 of 1000.
        events.push_back (std::string (rightEdge ? "right " : "left ") + juce::String (position, 3).toStdString() + (released ? " end" : ""));
    }

    void sectionBodyDragged (SectionView*, float offset, bool released) override
    {
        // The body offset is a fraction of the strip too: a one-pixel drag reads "body 0.001".
        events.push_back ("body " + juce::String (offset, 3).toStdString() + (released ? " end" : ""));
    }
};

// One section view on a 1000-pixel strip, from x 200, of the given width.
class SectionGestures : public testing::Test
{
protected:
    // The first and last flags decide which edge zones count, so they are set before the bounds
    // are laid out.
    void place (int width, bool first, bool last)
    {
        view.isFirstSection = first;
        view.isLastSection = last;
        view.setBounds (200, 0, width, 86);
    }

    // Turns an x inside the view into strip coordinates by adding the view's left of 200; y 50
    // stays below the erase button.
    juce::Point<float> at (int x, int y = 50) const { return { 200.0f + static_cast<float> (x), static_cast<float> (y) }; }

    void SetUp() override
    {
        strip.setBounds (0, 0, 1000, 86);
        strip.addAndMakeVisible (view);
    }

    // Declared before the view that points at it, so it is built first and outlives the view.
    TimeMarker marker;
    RecordingSectionDelegate delegate;
    juce::Component strip;
    // Declared last, so it is built after and destroyed before the delegate, marker and strip it
    // uses.
    SectionView view { &delegate, 1, &marker };
};

// Each case drags one pixel to the right. A view at x 10 in a middle view drags to strip x 211, so
// an edge drag reports "left 0.211"; the first view's left zone and the last view's right zone
// give body drags instead.
TEST_F (SectionGestures, InnerEdgesStartEdgeDragsAndOuterEdgesBodyDrags)
{
    const struct
    {
        const char* what;
        int width;
        bool first, last;
        int x;
        bool zone;
        std::string firstStep;
    } cases[] = {
        { "middle view, left zone", 200, false, false, 10, true, "left 0.211" },
        { "middle view, right zone", 200, false, false, 190, true, "right 0.391" },
        { "middle view, body", 200, false, false, 100, false, "body 0.001" },
        { "first view, left zone", 200, true, false, 10, false, "body 0.001" },
        { "first view, right zone", 200, true, false, 190, true, "right 0.391" },
        { "last view, left zone", 200, false, true, 10, true, "left 0.211" },
        { "last view, right zone", 200, false, true, 190, false, "body 0.001" },
        { "narrow view, at width - 24", 40, false, false, 16, true, "right 0.217" },
        { "narrow view, below width - 24", 40, false, false, 14, true, "left 0.215" },
        { "only view", 200, true, true, 10, false, "body 0.001" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        place (c.width, c.first, c.last);
        delegate.events.clear();
        // The zone test and the cursor must agree: a resize cursor exactly where a press starts an
        // edge drag.
        EXPECT_EQ (view.isInEdgeZone (c.x), c.zone);

        TestMouse mouse (strip);
        mouse.move (at (c.x));
        EXPECT_EQ (view.getMouseCursor(), c.zone ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor)
                                                 : juce::MouseCursor (juce::MouseCursor::ParentCursor));
        mouse.press (at (c.x));
        mouse.drag (at (c.x + 1));
        mouse.release (at (c.x + 1));

        // One step plus the release: the same report twice, the second marked "end".
        ASSERT_EQ (delegate.events.size(), 2u);
        EXPECT_EQ (delegate.events[0], c.firstStep);
        EXPECT_EQ (delegate.events[1], c.firstStep + " end");
        // After the release neither drag flag may stay set, or the next gesture would start in the
        // wrong mode.
        EXPECT_FALSE (view.isEdgeDragging());
        EXPECT_FALSE (view.isBodyDragging());
    }
}

// The reported position is not clamped: strip x -100 gives -0.100, and the edge chosen at the
// press stays the right one after the pointer leaves the zone.
TEST_F (SectionGestures, AnEdgeDragStaysOnItsEdgeAndReportsThePointerOnTheStrip)
{
    place (200, false, false);
    TestMouse mouse (strip);

    mouse.press (at (190));
    mouse.drag (at (185));
    EXPECT_TRUE (view.isEdgeDragging());
    EXPECT_FALSE (view.isBodyDragging());

    // The second step also shows the dragging look; the edge stays the right one outside the zone.
    mouse.drag (at (150));
    // isBodyDragging is the dragging look, which an edge drag also turns on from its second step.
    EXPECT_TRUE (view.isEdgeDragging());
    EXPECT_TRUE (view.isBodyDragging());
    mouse.drag (at (-300));
    mouse.release (at (-300));

    EXPECT_EQ (delegate.events, (std::vector<std::string> { "right 0.385", "right 0.350", "right -0.100", "right -0.100 end" }));
}

// A gap of 399 ms still makes a double click and 400 ms does not; a double click comes after the
// second click's own report.
TEST_F (SectionGestures, PlainClicksAreTimedByTheEventsAndTheFirstIsNeverADoubleClick)
{
    const struct
    {
        int gap;
        std::vector<std::string> events;
    } cases[] = {
        { 399, { "click", "click", "double" } },
        { 400, { "click", "click" } },
        { 0, { "click", "click", "double" } },
        { 5000, { "click", "click" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gap);
        place (200, false, false);
        delegate.events.clear();

        // A new view for each case, at 500 to 700, so no click time is left over from the case
        // before; both clicks land on its body.
        SectionView fresh { &delegate, 2, &marker };
        fresh.setBounds (500, 0, 200, 86);
        strip.addAndMakeVisible (fresh);

        TestMouse mouse (strip);
        mouse.click ({ 600.0f, 50.0f });
        mouse.advanceClock (c.gap);
        mouse.click ({ 600.0f, 50.0f });
        EXPECT_EQ (delegate.events, c.events);
        // Taken out of the strip before it goes out of scope at the end of the loop.
        strip.removeChildComponent (&fresh);
    }
}

// A release at the given time in milliseconds, sent straight to the view.
juce::MouseEvent releaseAt (SectionView& view, juce::int64 milliseconds)
{
    const juce::Point<float> point { 100.0f, 50.0f };
    const juce::Time time (milliseconds);
    // The event time and the mouse-down time are both the given time, with one click and no drag.
    return { juce::Desktop::getInstance().getMainMouseSource(), point, {}, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &view, &view, time, point, time, 1, false };
}

// Origins of 0 to 399 would make the first release look like a second click if a view took an
// unset last click time as a real one; each origin must still give a single "click".
TEST_F (SectionGestures, TheFirstClickIsNeverADoubleClickWhateverTheClocksOrigin)
{
    for (const auto origin : { juce::int64 { 0 }, juce::int64 { 1 }, juce::int64 { 399 }, juce::int64 { -1000 } })
    {
        SCOPED_TRACE (origin);
        delegate.events.clear();
        SectionView fresh { &delegate, 2, &marker };
        fresh.setBounds (0, 0, 200, 86);

        fresh.mouseUp (releaseAt (fresh, origin));
        EXPECT_EQ (delegate.events, (std::vector<std::string> { "click" }));
        fresh.mouseUp (releaseAt (fresh, origin + 399));
        EXPECT_EQ (delegate.events, (std::vector<std::string> { "click", "click", "double" }));
    }
}

TEST_F (SectionGestures, APressAndReleaseInAnEdgeZoneIsAClick)
{
    place (200, false, false);
    TestMouse mouse (strip);
    // Both points lie in edge zones, yet with no drag between press and release each is a plain
    // click, a second apart so no double click follows.
    mouse.click (at (5));
    mouse.advanceClock (1000);
    mouse.click (at (195));
    EXPECT_EQ (delegate.events, (std::vector<std::string> { "click", "click" }));
}

TEST_F (SectionGestures, HandlesShowOnEntryExceptOnOuterEdgesAndHideOnExit)
{
    const struct
    {
        bool first, last, left, right;
    } cases[] = {
        { false, false, true, true },
        { true, false, false, true },
        { false, true, true, false },
        { true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "first " << c.first << ", last " << c.last);
        place (200, c.first, c.last);
        TestMouse mouse (strip);
        // Entry at x 100 is in the body, so handles show because of the flags alone.
        mouse.enter (at (100));
        EXPECT_EQ (view.getLeftHandle().isVisible(), c.left);
        EXPECT_EQ (view.getRightHandle().isVisible(), c.right);

        // Strip point (100, 50) lies left of the view at x 200, so this move leaves the view.
        mouse.move ({ 100.0f, 50.0f });
        EXPECT_FALSE (view.getLeftHandle().isVisible());
        EXPECT_FALSE (view.getRightHandle().isVisible());
    }
}

TEST_F (SectionGestures, TheEraseButtonAsksForRemoval)
{
    place (200, false, false);
    TestMouse mouse (strip);
    // 18 pixels in from the right edge and 18 down lies on the erase button.
    mouse.click (at (200 - 18, 18));
    EXPECT_EQ (delegate.events, (std::vector<std::string> { "remove" }));
}

TEST_F (SectionGestures, WithoutADelegateGesturesDoNothing)
{
    // No delegate: the clicks, the drag from the right zone and the erase-button press must
    // neither fail nor record anything.
    SectionView orphan { nullptr, 0, &marker };
    orphan.setBounds (0, 0, 200, 86);
    strip.addAndMakeVisible (orphan);

    TestMouse mouse (strip);
    mouse.click ({ 100.0f, 50.0f });
    mouse.click ({ 100.0f, 50.0f });
    mouse.press ({ 190.0f, 50.0f });
    mouse.drag ({ 150.0f, 50.0f });
    mouse.release ({ 150.0f, 50.0f });
    mouse.click ({ 182.0f, 18.0f });
    EXPECT_TRUE (delegate.events.empty());
}

TEST (SectionViewLook, BlocksFillWithTheirTypesColourAndOutlineItBrighter)
{
    const struct
    {
        int type;
        juce::uint32 fill;
    } cases[] = { { sonicLogoType, 0xffc644a3 }, { startType, 0xff4e2bde }, { 9, sectionTypeColour (9).getARGB() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        TimeMarker marker;
        marker.type = c.type;
        SectionView view { nullptr, 0, &marker };
        view.setBounds (0, 0, 200, 86);

        const auto image = test::renderComponent (view);
        // (100, 60) is inside the block and (1, 43) on its outline, halfway down an 86-pixel view.
        EXPECT_EQ (test::pixelAt (image, 100, 60), juce::Colour (c.fill));
        EXPECT_EQ (test::pixelAt (image, 1, 43), juce::Colour (c.fill).brighter (0.22f));

        // A stray type shows no name instead of failing.
        EXPECT_EQ (view.getTypeLabel().getText().isEmpty(), c.type == 9);
    }
}

TEST (SectionViewLook, AViewWithoutWidthLeavesItsNameUntilItHasRoomToShowIt)
{
    // In a row of many thousand sections most views have no width. Their labels are not set
    // (each setting posts a message); the name comes with the first width, and follows a change
    // of type made meanwhile.
    TimeMarker marker;
    marker.type = climaxType;
    SectionView view { nullptr, 0, &marker };

    // A zero-width view is still laid out, but its label stays empty.
    view.setBounds (0, 0, 0, 86);
    EXPECT_TRUE (view.getTypeLabel().getText().isEmpty());

    marker.type = startType;
    // The type changed while the view had no width; the label set later must show the new type.
    view.resized();
    EXPECT_TRUE (view.getTypeLabel().getText().isEmpty());

    view.setBounds (0, 0, 1, 86);
    EXPECT_EQ (view.getTypeLabel().getText(), "Start");
}

TEST (SectionViewLook, AViewMakesItsNameButtonAndHandlesWithItsFirstWidthAndKeepsThem)
{
    // Most views of a row of many thousand sections never get a width: they stay bare components.
    TimeMarker marker;
    marker.type = climaxType;
    SectionView view { nullptr, 0, &marker };

    const struct
    {
        const char* what;
        int width;
        int children;
        juce::String name;
    } steps[] = {
        { "made", -1, 0, {} },
        { "laid out without width", 0, 0, {} },
        { "given a width", 120, 5, "Climax" },
        { "without width again", 0, 5, "Climax" },
        { "wide again", 300, 5, "Climax" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);

        if (step.width >= 0)
        {
            // Width -1 marks a step that only reads the view without laying it out.
            view.setBounds (0, 0, step.width, 86);
            view.resized();
        }

        // Five children appear with the first width and stay when the width goes back to 0.
        EXPECT_EQ (view.getNumChildComponents(), step.children);

        if (step.children > 0)
        {
            EXPECT_EQ (view.getTypeLabel().getText(), step.name);
        }
    }

    // Asking for a child makes them all, with nothing to show yet.
    SectionView bare { nullptr, 0, &marker };
    // Reading the label makes all five children, but an unlaid view has no name and hidden
    // handles.
    EXPECT_TRUE (bare.getTypeLabel().getText().isEmpty());
    EXPECT_EQ (bare.getNumChildComponents(), 5);
    EXPECT_FALSE (bare.getLeftHandle().isVisible());
    EXPECT_FALSE (bare.getRightHandle().isVisible());
}

TEST (SectionViewLook, TheBrandMarkShowsOnlyWithTheBrandMelodyBesideTheName)
{
    TimeMarker marker;
    marker.type = climaxType;

    for (const auto usesTheme : { false, true })
    {
        marker.usesTheme = usesTheme;
        SectionView view { nullptr, 0, &marker };
        view.setBounds (0, 0, 300, 86);
        EXPECT_EQ (view.getTypeLabel().getText(), "Climax");
        EXPECT_EQ (view.getBrandMark().isVisible(), usesTheme);
        // The mark sits right of the name's start; only its x may vary, its size and y are fixed.
        EXPECT_GT (view.getBrandMark().getX(), 16 + 30);
        EXPECT_EQ (view.getBrandMark().getBounds().withX (0), (juce::Rectangle<int> { 0, 9, 19, 19 }));
    }
}

TEST_F (SectionGestures, ADraggedBlockNarrowerThanItsInsetStaysWithinIt)
{
    // An 8-pixel view in its dragging look: the block is inset by 5.5 pixels on each side, so it
    // has no width left and is drawn as width 0 at x 5.5, nothing to its left.
    place (8, false, false);
    TestMouse mouse (strip);
    // Two drag steps, since the dragging look starts with the second.
    mouse.press (at (4));
    mouse.drag (at (5));
    mouse.drag (at (6));
    ASSERT_TRUE (view.isBodyDragging());

    const auto image = test::renderComponent (view);
    // Columns 0 to 2 lie left of the 5.5-pixel inset and must stay transparent; column 5 is where
    // the zero-width block is drawn.
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ (test::pixelAt (image, x, 43).getAlpha(), 0) << "at x " << x;

    EXPECT_GT (test::pixelAt (image, 5, 43).getAlpha(), 0);
    mouse.release (at (6));
}

} // namespace
} // namespace orlavo

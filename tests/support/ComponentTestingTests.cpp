// The shared helpers drive real JUCE components with no display: painting, pixels, routed mouse
// events with their own clock, key presses, the message loop and snapshots.
#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

#include <vector>

namespace orlavo::test
{
namespace
{
// The colours are opaque, so the unpremultiplied value pixelAt gives back equals the colour
// itself, and tests can compare pixels with EXPECT_EQ.
const auto panelColour = juce::Colour (0xff204060);
const auto squareColour = juce::Colour (0xffe0a010);

// Keeps every mouse and key event it gets, as "down 10,10" lines.
class Recorder : public juce::Component
{
public:
    // Each recorder paints itself in its fill colour and consumes only the key whose text
    // character is keyToTake; any other key is recorded and passed on.
    Recorder (juce::String nameToUse, juce::Colour fill, juce::juce_wchar keyToTake)
        : colour (fill),
          key (keyToTake)
    {
        setName (nameToUse);
    }

    // record pushes to both vectors, but keyPressed pushes only to events, so the two line up
    // index by index only while no key has been pressed.
    std::vector<juce::String> events;
    std::vector<juce::int64> times;

    // paint reads colour anew each time, so changing colour alone affects renderComponent at once
    // but the shown picture only after a repaint.
    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    void mouseEnter (const juce::MouseEvent& e) override { record ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { record ("exit", e); }
    // A right-button press is recorded as "rightdown", so a filter on "down" leaves it out.
    void mouseDown (const juce::MouseEvent& e) override { record (e.mods.isRightButtonDown() ? "rightdown" : "down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }

    // Every key offered is recorded before the check, so a key the square refuses still shows in
    // its events when the panel is offered it next.
    bool keyPressed (const juce::KeyPress& press) override
    {
        events.push_back ("key " + juce::String::charToString (press.getTextCharacter()));
        return press.getTextCharacter() == key;
    }

    // Only the events whose kind is listed.
    std::vector<juce::String> only (const juce::StringArray& kinds) const
    {
        std::vector<juce::String> kept;

        // The kind is the text before the first space: "down 10,5 shift" has kind "down", and
        // "double 10,10 x2" has kind "double".
        for (const auto& event : events)
            if (kinds.contains (event.upToFirstOccurrenceOf (" ", false, false)))
                kept.push_back (event);

        return kept;
    }

    juce::Colour colour;

private:
    void record (const juce::String& kind, const juce::MouseEvent& e)
    {
        // Positions are in this component's own coordinates: a press at (30, 25) on the panel
        // reaches the square at (20, 20) as "down 10,5". A click count above one adds " x2" and so
        // on, and a held shift adds " shift".
        events.push_back (kind + " " + juce::String (e.getPosition().x) + "," + juce::String (e.getPosition().y)
                          + (e.getNumberOfClicks() > 1 ? " x" + juce::String (e.getNumberOfClicks()) : juce::String())
                          + (e.mods.isShiftDown() ? " shift" : ""));
        // eventTime comes from the TestMouse clock, so the last entry equals mouse.now() after the
        // events.
        times.push_back (e.eventTime.toMilliseconds());
    }

    juce::juce_wchar key;
};

// A 100 x 80 panel with a 40 x 30 square child at (20, 20).
class Panel : public Recorder
{
public:
    // The square covers panel points x 20 to 59 and y 20 to 49, so (30, 30) falls on the square
    // while (5, 5), (80, 10) and (90, 70) fall on the panel.
    Panel()
        : Recorder ("panel", panelColour, 'p')
    {
        addAndMakeVisible (square);
        square.setBounds (20, 20, 40, 30);
        setSize (100, 80);
    }

    // The square takes 's' and the panel 'p', which lets the key test tell which level consumed a
    // key.
    Recorder square { "square", squareColour, 's' };
};

using Events = std::vector<juce::String>;

TEST (ComponentTesting, RendersAComponentAndItsChildrenAtAnyScale)
{
    Panel panel;

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = renderComponent (panel, scale);

        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (100 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (80 * scale));
        EXPECT_EQ (pixelAt (image, 0, 0), panelColour);
        // The sample points scale with the image: at scale 2 the point (60, 60) is inside the
        // square and (140, 60) is on the panel beside it.
        EXPECT_EQ (pixelAt (image, juce::roundToInt (30 * scale), juce::roundToInt (30 * scale)), squareColour);
        EXPECT_EQ (pixelAt (image, juce::roundToInt (70 * scale), juce::roundToInt (30 * scale)), panelColour);
    }
}

// The picture a window keeps: a look changed without a repaint stays as it was painted, a
// repainted area shows the new look, and events of the mouse paint what was asked meanwhile.
TEST (ComponentTesting, TheShownPictureIsPaintedAgainOnlyWhereARepaintWasAsked)
{
    const auto changed = juce::Colour (0xff10c040);

    const struct
    {
        const char* what;
        bool repaint, event;
        juce::Colour shown;
    } cases[] = {
        { "a new look without a repaint", false, false, squareColour },
        { "the same after a mouse event", false, true, squareColour },
        { "a repaint, then a look", true, false, changed },
        { "a repaint, then a mouse event that paints it", true, true, changed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel panel;
        TestMouse mouse (panel);
        // The first look paints the window whole, so atRest holds the square in its original
        // colour.
        const auto atRest = mouse.shownPicture();
        ASSERT_EQ (atRest.getBounds(), panel.getLocalBounds());
        // Setting the colour marks nothing for repaint, so only the repaint below decides whether
        // the window paints the new look.
        panel.square.colour = changed;

        if (c.repaint)
            panel.square.repaint();

        if (c.event)
        {
            // The move lands on the panel, outside the square, so what it paints is only what was
            // asked to be repainted before it.
            mouse.move ({ 90.0f, 70.0f });
            // When the event painted the changed colour, resetting it here leaves the window's
            // pixels changed while renderComponent would now paint the original.
            panel.square.colour = squareColour; // what the window painted stays
        }

        const auto picture = mouse.shownPicture();
        EXPECT_EQ (pixelAt (picture, 30, 30), c.shown);
        EXPECT_EQ (pixelAt (picture, 80, 10), panelColour);
        // The square is 40 x 30 = 1200 pixels, so a changed square differs from atRest in exactly
        // 1200 pixels and an unchanged one in none.
        EXPECT_EQ (differingPixels (picture, atRest), c.shown == squareColour ? 0 : 40 * 30);
        // renderComponent paints the current colour, so it disagrees on the square whenever that
        // colour is not what the window shows: the first case (changed, not repainted) and the
        // last (painted, then reset).
        EXPECT_EQ (differingPixels (picture, renderComponent (panel)), panel.square.colour == c.shown ? 0 : 40 * 30);
    }
}

TEST (ComponentTesting, APressDragAndReleaseGoToTheComponentUnderThePointer)
{
    Panel panel;
    TestMouse mouse (panel);

    mouse.press ({ 30.0f, 25.0f }, juce::ModifierKeys::shiftModifier);
    // The drag at (90, 70) reaches the pressed square as (70, 50) although the pointer left it,
    // and shift is still reported until the release.
    mouse.drag ({ 90.0f, 70.0f }); // outside the square: the drag stays with it
    mouse.release ({ 90.0f, 70.0f });
    // A click at (5, 5) is on the panel and carries no shift, since the modifiers of the earlier
    // press ended with its release.
    mouse.click ({ 5.0f, 5.0f });

    EXPECT_EQ (panel.square.only ({ "down", "drag", "up" }), (Events { "down 10,5 shift", "drag 70,50 shift", "up 70,50 shift" }));
    EXPECT_EQ (panel.only ({ "down", "up" }), (Events { "down 5,5", "up 5,5" }));
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

TEST (ComponentTesting, EventsFollowHitTestingAndListeners)
{
    // A square that ignores clicks lets them through to the panel; a listener on the panel
    // that wants nested events hears the square's.
    struct Listener : juce::MouseListener
    {
        int downs = 0;
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
    };

    Panel panel;
    Listener listener;
    // The true argument makes the listener hear mouse events of the panel's nested children, so it
    // gets the square's press as well as the panel's.
    panel.addMouseListener (&listener, true);
    TestMouse mouse (panel);

    mouse.click ({ 30.0f, 30.0f });
    // With its clicks refused, the square lets the next press fall through to the panel.
    panel.square.setInterceptsMouseClicks (false, false);
    // Advancing past the 400 ms time-out keeps the second click from counting as a double click.
    mouse.advanceClock (1000);
    mouse.click ({ 31.0f, 30.0f });

    EXPECT_EQ (panel.square.only ({ "down" }), (Events { "down 10,10" }));
    EXPECT_EQ (panel.only ({ "down" }), (Events { "down 31,30" }));
    EXPECT_EQ (listener.downs, 2);
    // The listener was declared after the panel, so it is destroyed first; removing it here leaves
    // the panel no pointer to it.
    panel.removeMouseListener (&listener);
}

TEST (ComponentTesting, EnterAndExitFollowThePointer)
{
    Panel panel;

    {
        TestMouse mouse (panel);
        mouse.enter ({ 30.0f, 30.0f });
        // Moving from (30, 30) to (80, 30) leaves the square, which reports its exit at (60, 10),
        // and enters the panel at (80, 30).
        mouse.move ({ 80.0f, 30.0f });
        mouse.exit ({ 120.0f, 30.0f });
    }

    EXPECT_EQ (panel.square.only ({ "enter", "exit" }), (Events { "enter 10,10", "exit 60,10" }));
    // The closing brace destroyed the mouse first, so the final exit was already delivered when
    // these are checked.
    EXPECT_EQ (panel.only ({ "enter", "exit" }), (Events { "enter 80,30", "exit 120,30" }));
}

TEST (ComponentTesting, TheMouseClockDecidesDoubleClicks)
{
    struct Case
    {
        int millisecondsBetween;
        bool isDoubleClick;
    };

    // 0 and 150 ms fall inside the 400 ms time-out and make a double click; 1000 ms does not.
    for (const auto& c : { Case { 0, true }, Case { 150, true }, Case { 1000, false } })
    {
        SCOPED_TRACE (c.millisecondsBetween);
        Panel panel;
        TestMouse mouse (panel);

        mouse.click ({ 30.0f, 30.0f });
        mouse.advanceClock (c.millisecondsBetween);
        mouse.click ({ 30.0f, 30.0f });

        EXPECT_EQ (panel.square.only ({ "double" }).size(), c.isDoubleClick ? 1u : 0u);
        ASSERT_FALSE (panel.square.times.empty());
        EXPECT_EQ (panel.square.times.back(), mouse.now());
    }

    Panel panel;
    TestMouse mouse (panel);
    mouse.doubleClick ({ 30.0f, 30.0f });
    // doubleClick gives two presses, the second counted as x2, followed by one double click with
    // the same count.
    EXPECT_EQ (panel.square.only ({ "down", "double" }), (Events { "down 10,10", "down 10,10 x2", "double 10,10 x2" }));
}

TEST (ComponentTesting, AMouseOnAChildDrivesAJuceWidget)
{
    // A child of a larger component, as in a page: the mouse's positions are the slider's own.
    juce::Component page;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    page.setSize (300, 100);
    page.addAndMakeVisible (slider);
    slider.setBounds (50, 40, 200, 20);
    slider.setRange (0.0, 100.0);
    slider.setValue (0.0);

    auto duringDrag = 0.0;
    {
        // The mouse targets the slider, so its positions are in the slider's 200-pixel width, not
        // the page's.
        TestMouse mouse (slider);
        mouse.press ({ 100.0f, 10.0f });
        mouse.drag ({ 150.0f, 10.0f });
        duringDrag = slider.getValue();
        // x = 400 lies past the slider's right end, so the value settles at the top of its range,
        // 100.
        mouse.drag ({ 400.0f, 10.0f });
        mouse.release ({ 400.0f, 10.0f });
    }

    EXPECT_GT (duringDrag, 50.0);
    EXPECT_LT (duringDrag, 100.0);
    EXPECT_EQ (slider.getValue(), 100.0);
    // The page, as the slider's top-level component, was hosted for the mouse's lifetime and has
    // no parent again afterwards.
    EXPECT_EQ (page.getParentComponent(), nullptr);
}

TEST (ComponentTesting, TheMouseGivesBackWhatItBorrowed)
{
    Panel panel;
    panel.setVisible (false);

    {
        TestMouse mouse (panel);
        // The mouse shows the hidden panel for as long as it lives, so it can receive events.
        EXPECT_TRUE (panel.isShowing());
        // The press is never released here: the mouse's destructor brings the held button up, as
        // the "up" count below shows.
        mouse.press ({ 30.0f, 30.0f });
    }

    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.square.only ({ "up" }).size(), 1u); // the held button came up

    // A target deleted with its button held leaves nothing behind for the next mouse.
    {
        auto doomed = std::make_unique<Panel>();
        TestMouse mouse (*doomed);
        mouse.press ({ 30.0f, 30.0f });
        // The panel is deleted while its button is held, so the mouse's destructor runs with its
        // target already gone.
        doomed.reset();
    }

    ASSERT_TRUE (deliverPostedMessages()); // as a test in between would
    Panel next;
    TestMouse mouse (next);
    mouse.click ({ 30.0f, 30.0f });
    // A clean down and up on the next panel show that the deleted target left no held button or
    // state behind.
    EXPECT_EQ (next.square.only ({ "down", "up" }), (Events { "down 10,10", "up 10,10" }));
}

TEST (ComponentTesting, AKeyGoesUpTheParentsUntilOneTakesIt)
{
    struct Case
    {
        juce::juce_wchar key;
        bool consumed;
        Events squareSaw, panelSaw;
    };

    // 's' is consumed by the square and never reaches the panel; 'p' passes the square and is
    // taken by the panel; 'x' is taken by neither, so pressKey returns false.
    const Case cases[] = {
        { 's', true, { "key s" }, {} },
        { 'p', true, { "key p" }, { "key p" } },
        { 'x', false, { "key x" }, { "key x" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString (c.key));
        Panel panel;

        // The key code and text character are both the letter, and Recorder compares the text
        // character.
        EXPECT_EQ (pressKey (panel.square, juce::KeyPress (c.key, {}, c.key)), c.consumed);
        EXPECT_EQ (panel.square.only ({ "key" }), c.squareSaw);
        EXPECT_EQ (panel.only ({ "key" }), c.panelSaw);
    }
}

TEST (MessageLoop, PumpsUntilThePostedEventArrives)
{
    bool arrived = false;
    juce::MessageManager::callAsync ([&arrived]
                                     {
                                         arrived = true;
                                     });
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                return arrived;
                            }));

    EXPECT_FALSE (pumpUntil ([]
                             {
                                 return false;
                             },
                             20)); // the bound ends a hung wait

    int delivered = 0;
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::callAsync ([&delivered]
                                         {
                                             ++delivered;
                                         });

    // All three posted calls run within a single delivery.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (delivered, 3);
}

TEST (Snapshots, WritesAPngOfAComponentIntoTheBuildTree)
{
    Panel panel;
    const juce::String name ("test-support-panel");
    const auto file = snapshotFolder().getChildFile (name + ".png");

    ASSERT_TRUE (writeSnapshot (panel, name));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    // The file is removed as soon as it has been loaded, so the test leaves nothing in the
    // snapshot folder.
    file.deleteFile();

    EXPECT_EQ (snapshotFolder().getFileName(), "snapshots");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), panel.getLocalBounds());
    EXPECT_EQ (pixelAt (image, 30, 30), squareColour);
    // A name that climbs out of the folder with "../" makes writeSnapshot return false.
    EXPECT_FALSE (writeSnapshot (panel, "../escape"));
}
} // namespace
} // namespace orlavo::test

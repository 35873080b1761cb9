#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Driving components in tests without a display: painting them into images, reading pixels, and
// synthetic mouse and key events. With DISPLAY unset all of this works; only real windows, pop-up
// menus and call-out boxes need a (virtual) display.
namespace orlavo::test
{

// The component's whole bounds painted into an ARGB image, as the component and its children
// paint themselves on screen. Message thread only.
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

// The unpremultiplied colour of one pixel. A point outside the image fails the test and gives
// transparent black.
juce::Colour pixelAt (const juce::Image& image, int x, int y);

// How many pixels of the two images differ by more than the tolerance in a channel (alpha, red,
// green or blue levels); every pixel when their sizes differ.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0);

// The button with that text among the component and its children at any depth; null when none.
juce::Button* findButton (juce::Component& parent, const juce::String& text);

// The framework's own file chooser box while it is the current modal component; null otherwise.
juce::FileChooserDialogBox* openFileChooserBox();

// Synthetic mouse events on a component, routed by JUCE itself: each event goes to the component
// under the pointer (child first, honouring hitTest, visibility and setInterceptsMouseClicks),
// with enter/exit, drag, click counting and mouse listeners exactly as on screen.
//
// Positions are in the target's own coordinates. Event times come from the mouse's own clock,
// which moves only through advanceClock, so a second press at the same point is a double click
// until the clock passes JUCE's double-click time-out (400 ms).
//
// A component that is not on the desktop is shown for the mouse's lifetime on a desktop peer
// without a window: its top-level component becomes the child of a host component on that peer,
// and is made visible. Both are undone in the destructor. A component in a real window (tests labelled gui) gets the
// events through its own window. Both work with DISPLAY unset and under a (virtual) display.
//
// What JUCE reads from the real pointer rather than from events (Component::getMouseXYRelative,
// isMouseOver without an event, the auto-repeat of a held drag) has no pointer to read without a
// display: components relying on it are tested in a real window.
//
// Message thread only. The target may be deleted before the mouse.
class TestMouse final
{
public:
    explicit TestMouse (juce::Component& target);
    ~TestMouse();

    void move (juce::Point<float> position);
    // The pointer arrives over the target at the position.
    void enter (juce::Point<float> position);
    // The pointer leaves the target's window; the last events report the position.
    void exit (juce::Point<float> position);

    // Presses the left button unless the modifiers name another one; the keyboard modifiers
    // hold until the release.
    void press (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void drag (juce::Point<float> position);
    void release (juce::Point<float> position);

    void click (juce::Point<float> position, juce::ModifierKeys modifiers = {});
    void doubleClick (juce::Point<float> position);

    void wheel (juce::Point<float> position, float deltaX, float deltaY);

    void advanceClock (int milliseconds);
    juce::int64 now() const noexcept { return clock; }

    // The target as its window would show it now. The headless desktop window keeps a picture
    // as a real one does: painted whole at the first look (and after a change of size), and from
    // then on painted again, after every event of this mouse and at each look, only over the
    // areas that components asked to repaint. So a component whose look changes without a
    // repaint keeps its old pixels here, as on screen, where renderComponent would paint it anew.
    // Only for a target held on the headless desktop (the test fails otherwise). Message thread only.
    juce::Image shownPicture();

private:
    class HeadlessHost;

    juce::ComponentPeer* currentPeer() const;
    void send (juce::Point<float> position, juce::ModifierKeys buttonsAndKeys, bool outside);
    void dispatch (juce::ComponentPeer& peer, juce::Point<float> positionInPeer, juce::ModifierKeys buttonsAndKeys, bool outside);

    juce::Component::SafePointer<juce::Component> target;
    std::unique_ptr<HeadlessHost> host;
    juce::ModifierKeys heldButtons;
    juce::int64 clock;
    juce::Point<float> lastPositionInPeer;
    bool pointerPlaced = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestMouse)
};

// Offers the key to the component's keyPressed, then to each of its parents' in turn until one
// consumes it, as JUCE does with the focused component; returns whether it was consumed. Key
// listeners (e.g. a command manager's key mappings) are private to JUCE: test those through the
// listener itself. Message thread only.
bool pressKey (juce::Component& component, const juce::KeyPress& key);

} // namespace orlavo::test

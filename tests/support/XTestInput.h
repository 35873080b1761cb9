#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo::test
{

// The modifier keys held around a key stroke.
struct XTestModifiers
{
    bool ctrl = false;
    bool shift = false;
};

// Real input through the X server, as a user gives it: pointer moves, clicks and key strokes
// made by the server's XTEST extension on a connection of its own, so that they reach the
// application's windows the way a mouse and a keyboard do (the window system picks the window,
// and the framework picks the component, routes the keys from the focus up and times the clicks).
//
// Positions are the framework's screen coordinates, e.g. a component's getScreenBounds(). Every
// call returns once the server has taken the events; the application sees them when its message
// loop runs, so a test waits for their effect (test::pumpUntil). Keys are typed on the server's
// keyboard map; a character that needs Shift there gets it. Message thread only.
class XTestInput final
{
public:
    // Opens the display named by DISPLAY; isAvailable tells whether it has XTEST.
    XTestInput();
    ~XTestInput();

    bool isAvailable() const noexcept;

    void moveTo (juce::Point<int> screenPosition);
    void click (juce::Point<int> screenPosition);
    void doubleClick (juce::Point<int> screenPosition);

    enum class Key
    {
        returnKey,
        space,
        escape
    };

    void press (Key key, XTestModifiers modifiers = {});
    // A letter key (a to z) with the modifiers.
    void pressLetter (char letter, XTestModifiers modifiers = {});
    // Types the printable ASCII text, character by character.
    void type (const juce::String& text);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTestInput)
};

} // namespace orlavo::test

/*
 * Turns the framework's screen positions and key names into synthetic pointer and keyboard events,
 * sent through XTEST on a private X display connection. The constructor opens the connection and
 * records whether the server has XTEST. Every input method first checks isAvailable and does
 * nothing without it, so a run with no display sends no events. Each public call ends with XSync,
 * so it returns only after the server has handled its requests. Key strokes go through strike,
 * which presses the modifiers before the key and releases them in reverse order.
 */
#include "support/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace orlavo::test
{

// Keeps the Xlib types out of the header. display stays null when no server could be opened, and
// hasXTest is then never set.
struct XTestInput::Connection
{
    ::Display* display = nullptr;
    bool hasXTest = false;
};

namespace
{
// Core X pointer button 1, the primary button.
constexpr unsigned int leftButton = 1;

// The X server works in physical pixels. With a scale of 2 on a display at the origin, logical
// (100, 50) becomes (200, 100).
juce::Point<int> toPhysical (juce::Point<int> position)
{
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (position);
}

void keyDown (::Display* display, KeySym symbol, bool down)
{
    const auto code = XKeysymToKeycode (display, symbol);

    // A keysym missing from the server's keyboard map gives keycode 0, so that key is skipped
    // rather than faked.
    if (code != 0)
        XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
}

// Strikes the key with the modifiers held around it.
void strike (::Display* display, KeySym symbol, bool ctrl, bool shift)
{
    if (ctrl)
        keyDown (display, XK_Control_L, true);
    if (shift)
        keyDown (display, XK_Shift_L, true);

    // Press and release back to back, with the modifiers still held.
    keyDown (display, symbol, true);
    keyDown (display, symbol, false);

    // Modifiers are released in the reverse of the order they were pressed.
    if (shift)
        keyDown (display, XK_Shift_L, false);
    if (ctrl)
        keyDown (display, XK_Control_L, false);
}
} // namespace

XTestInput::XTestInput()
    : connection (std::make_unique<Connection>())
{
    // A null name means the display given by the DISPLAY environment variable.
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Only the True result matters; the four outputs are not used.
    connection->hasXTest = XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor) == True;
}

XTestInput::~XTestInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XTestInput::isAvailable() const noexcept
{
    return connection->display != nullptr && connection->hasXTest;
}

void XTestInput::moveTo (juce::Point<int> screenPosition)
{
    if (! isAvailable())
        return;

    const auto p = toPhysical (screenPosition);
    // Screen -1 means the screen the pointer is currently on.
    XTestFakeMotionEvent (connection->display, -1, p.x, p.y, CurrentTime);
    XSync (connection->display, False);
}

void XTestInput::click (juce::Point<int> screenPosition)
{
    if (! isAvailable())
        return;

    // Moving first makes the press land on the target; moveTo has already synced.
    moveTo (screenPosition);
    XTestFakeButtonEvent (connection->display, leftButton, True, CurrentTime);
    XTestFakeButtonEvent (connection->display, leftButton, False, CurrentTime);
    XSync (connection->display, False);
}

void XTestInput::doubleClick (juce::Point<int> screenPosition)
{
    if (! isAvailable())
        return;

    moveTo (screenPosition);

    // Two press and release pairs in a row, with no wait between them.
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent (connection->display, leftButton, True, CurrentTime);
        XTestFakeButtonEvent (connection->display, leftButton, False, CurrentTime);
    }

    XSync (connection->display, False);
}

void XTestInput::press (Key key, XTestModifiers modifiers)
{
    if (! isAvailable())
        return;

    // Any key other than returnKey and space becomes Escape.
    const KeySym symbol = key == Key::returnKey ? XK_Return : key == Key::space ? XK_space
                                                                                : XK_Escape;
    strike (connection->display, symbol, modifiers.ctrl, modifiers.shift);
    XSync (connection->display, False);
}

void XTestInput::pressLetter (char letter, XTestModifiers modifiers)
{
    if (! isAvailable())
        return;

    // A lowercase ASCII letter's code equals its X keysym, so the lowered character is used as the
    // keysym. Upper case gets Shift only through modifiers.
    strike (connection->display, static_cast<KeySym> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (letter))),
            modifiers.ctrl, modifiers.shift);
    XSync (connection->display, False);
}

void XTestInput::type (const juce::String& text)
{
    if (! isAvailable())
        return;

    for (const auto character : text)
    {
        // Printable ASCII characters are their own key symbols.
        const auto symbol = static_cast<KeySym> (character);
        const auto code = XKeysymToKeycode (connection->display, symbol);
        // Shift is added when the keysym is not at level 0 of its keycode but is at level 1. On a
        // US map, '!' sits at level 1 of the '1' key. Only group 0 is looked at.
        const auto needsShift = code != 0 && XkbKeycodeToKeysym (connection->display, code, 0, 0) != symbol
                                && XkbKeycodeToKeysym (connection->display, code, 0, 1) == symbol;
        strike (connection->display, symbol, false, needsShift);
    }

    // One sync for the whole text, after every stroke has been sent.
    XSync (connection->display, False);
}

} // namespace orlavo::test

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace orlavo
{

// What the window manager says of the desktop, read from the X server (the window manager's
// hints on the root window and on our windows). On Linux the framework reports the whole screen
// as every display's user area, so panels and docks would go unseen; the main window's size and
// fit ask here instead. Message thread only.

// The work area of the current desktop as the window manager publishes it (_NET_WORKAREA at the
// index _NET_CURRENT_DESKTOP names, the first one when none is named), in physical pixels. None
// without a display, without a running window manager that publishes it (an ended one leaves it
// behind), or when it is not a usable rectangle.
std::optional<juce::Rectangle<int>> windowManagerWorkArea();

// The part of a display's area (logical pixels) that windows may use: the work area that the
// window manager reports (the same kind of pixels), where it overlaps the display, else the
// display's whole area. A work area spans every monitor of the desktop, so it is cut to the
// display's own.
juce::Rectangle<int> usableDisplayArea (juce::Rectangle<int> displayArea, std::optional<juce::Rectangle<int>> reportedWorkArea);

// The main display's usable area in logical pixels: its user area within the window manager's
// work area. Empty when the framework knows no display.
juce::Rectangle<int> mainDisplayWorkArea();

// Whether the window manager holds the window maximised (either way) as it says in the window's
// _NET_WM_STATE; false without a display or a window manager.
bool isMaximisedByWindowManager (juce::ComponentPeer& window);

// Sends the window an event that means nothing, so that the framework reads its connection
// again. The framework reads the window system's events when more arrive on its connection, and
// events that one of its own round trips has already taken in wait until then: on a quiet display
// the frame extents and the window manager's moves could wait for the user's next move.
void wakeWindowEvents (juce::ComponentPeer& window);

} // namespace orlavo

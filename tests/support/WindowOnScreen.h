#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo::test
{

// A window as the X server has it on screen, read on a connection of its own. Message thread only.

// The pixels the server shows in the window: what a user sees there, stale ones left by a
// closed window over it included (off-screen parts are black). Under a window manager whose
// frames have a depth of their own the root window's picture is undefined over them, so the
// window is read itself. An invalid image without a display or while the window is not mapped.
juce::Image windowPixels (juce::ComponentPeer& window);

// The whole window on screen, in physical pixels: the frame that the window manager put around
// it when there is one (the root window's child that holds it), else the window itself. Empty
// without a display.
juce::Rectangle<int> outerWindowBounds (juce::ComponentPeer& window);

} // namespace orlavo::test

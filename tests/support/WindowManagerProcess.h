#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo::test
{

// A real window manager (openbox) on the display named by DISPLAY, for the tests of what a
// desktop does to windows: frames with title bars, frame extents reported after mapping, windows
// unmapped and exposed again. Starts it and waits until it has taken the display; ends it, and
// reaps it, when destroyed (the windows it framed go back to the root window).
//
// It runs with the system's configuration, less the screen margins it is given: the room that
// panels and docks take at the screen's edges, which the window manager leaves out of the work
// area it publishes. Message thread only.
class WindowManagerProcess final
{
public:
    struct Margins
    {
        int top = 0, bottom = 0, left = 0, right = 0;
    };

    WindowManagerProcess();
    explicit WindowManagerProcess (Margins margins);
    ~WindowManagerProcess();

    // Whether the window manager runs and manages the display; describe() says why not.
    bool isRunning() const noexcept { return running; }
    juce::String describe() const { return problem; }

    // The screen less the margins, in the display's pixels: the work area the window manager
    // should publish.
    juce::Rectangle<int> expectedWorkArea() const;

    // The work area it publishes for the current desktop on the root window; empty when none.
    static juce::Rectangle<int> publishedWorkArea();

    // The window with the frame the window manager put around it, in the display's pixels, by the
    // server's figures: the window's position on the root window and its size, widened by the
    // frame extents the window manager published for it (_NET_FRAME_EXTENTS). Empty while it has
    // published none.
    static juce::Rectangle<int> framedWindowBounds (juce::ComponentPeer& window);

    // Gives the running window manager new margins, as a panel that starts or ends does, and
    // waits until it publishes the work area they leave. Returns whether it did.
    bool setMargins (Margins newMargins);

    // Asks the window manager to maximise the window or to restore it, as a pager or a key
    // binding does (the window's own title-bar button does the same inside the window manager),
    // and waits until the window's state says it is done. Returns whether it is.
    bool setMaximised (juce::ComponentPeer& window, bool maximised);

private:
    bool writeConfiguration() const;

    juce::TemporaryFile configuration { ".xml" };
    Margins margins;
    juce::ChildProcess process;
    bool running = false;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManagerProcess)
};

} // namespace orlavo::test

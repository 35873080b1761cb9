#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orlavo::test
{

// A real window manager (openbox) on the display named by DISPLAY, for the tests of what a
// desktop does to windows: frames with title bars, frame extents reported after mapping, windows
// unmapped and exposed again. Starts it and waits until it has taken the display; ends it, and
// reaps it, when destroyed (the windows it framed go back to the root window). Message thread only.
class WindowManagerProcess final
{
public:
    WindowManagerProcess();
    ~WindowManagerProcess();

    // Whether the window manager runs and manages the display; describe() says why not.
    bool isRunning() const noexcept { return running; }
    juce::String describe() const { return problem; }

private:
    juce::ChildProcess process;
    bool running = false;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowManagerProcess)
};

} // namespace orlavo::test

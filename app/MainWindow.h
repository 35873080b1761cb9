#pragma once

#include "app/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The title the main window carries: the application's name, " - v" and its version.
juce::String mainWindowTitle (const juce::String& applicationName);

// Where the content of a window goes so that the whole window, its frame (title bar and
// borders) included, fills the work area.
juce::Rectangle<int> mainWindowContentArea (juce::Rectangle<int> workArea, juce::BorderSize<int> frame);

// The application's one window: it holds the root component, sized to the main display's work
// area and centred, resizable down to 800 x 600. Closing it asks the application to quit, which
// goes through the unsaved-changes question.
//
// With the native title bar, the window manager adds its frame around the content, and reports
// the frame's size only once the window is on screen. Until then the window checks for it (every
// 50 ms, for at most 10 s: without a window manager there is never a frame), and the first time
// it is known, the window is fitted so that frame and content fill the work area, unless it has
// been maximised or minimised meanwhile.
//
// When the keyboard focus leaves a window of its own (a chooser or a box over this one has
// closed, however it closed) and when it becomes the active window again, the whole window is
// drawn again. Its repaint runs on the framework's timer, not on the window system's expose
// events: those can wait in the connection's queue after the closed window's teardown until
// some other event arrives, and meanwhile the closed window's picture stays over the page.
class MainWindow final : public juce::DocumentWindow,
                         private juce::FocusChangeListener,
                         private juce::Timer
{
public:
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 600;

    MainWindow (const juce::String& applicationName, MainComponent::Options options = {});
    ~MainWindow() override;

    MainComponent& getMainComponent() noexcept { return *mainComponent; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

    // Whether the window still waits for its frame to be known.
    bool isWaitingForFrame() const { return isTimerRunning(); }

    // What the close button does; the running application's quit request when empty.
    std::function<void()> onCloseButton;

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;
    juce::Rectangle<int> workArea() const;

    MainComponent* mainComponent = nullptr; // owned as the content component
    int framePolls = 0;
    bool focusWasElsewhere = false; // the focus was last in another window (a chooser, a box)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace orlavo

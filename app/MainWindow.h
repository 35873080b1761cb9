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

// Where the content of a window whose content lies at `content` goes so that the whole window,
// frame included, lies within the work area: where it is when it already does, else moved in as
// little as it takes, and made smaller only where it is larger than the work area.
juce::Rectangle<int> mainWindowContentWithin (juce::Rectangle<int> content, juce::BorderSize<int> frame, juce::Rectangle<int> workArea);

// The application's one window: it holds the root component, sized to the main display's work
// area and centred, resizable down to 800 x 600. Closing it asks the application to quit, which
// goes through the unsaved-changes question. The work area is the one the window manager reports,
// which leaves out panels and docks (mainDisplayWorkArea); without a window manager, the screen.
//
// With the native title bar, the window manager adds its frame around the content, and reports
// the frame's size only once the window is on screen. Until then the window checks for it (every
// 50 ms, for at most 10 s: without a window manager there is never a frame), and the first time
// it is known, the window is fitted so that frame and content fill the work area, unless it has
// been maximised or minimised meanwhile. From then on, whenever the window comes back from being
// maximised (by the framework or by the window manager's own button), it is brought within the
// work area again if it runs out of it: the size it comes back to may be from before the work
// area shrank, or from before the fit. A window manager may say the window is restored before it
// gives back the size, so the moves and resizes of the next half second count as the restore.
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
    void moved() override;
    void resized() override;

    // Whether the window still waits for its frame to be known.
    bool isWaitingForFrame() const noexcept { return waitingForFrame; }

    // What the close button does; the running application's quit request when empty.
    std::function<void()> onCloseButton;

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;
    juce::Rectangle<int> workArea() const;
    bool isMaximised();

    // After a move or a resize: a window that is no longer maximised is brought within the work area.
    void followMaximisedState();

    // After another window (a chooser, a box) gave the focus back or this one became active.
    void drawAgainAfterAnotherWindow();

    MainComponent* mainComponent = nullptr; // owned as the content component
    int framePolls = 0;
    bool waitingForFrame = true;
    bool wasMaximised = false; // when the window last moved or was resized, once the frame is known
    int restoreTicks = 0; // timer periods left in which moves and resizes belong to a restore
    int wakeTicks = 0; // timer periods left in which the window reads what the display sent
    bool focusWasElsewhere = false; // the focus was last in another window (a chooser, a box)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace orlavo

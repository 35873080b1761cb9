#include "app/MainWindow.h"

#include "app/DesktopWorkArea.h"

#include <limits>
#include <utility>

namespace orlavo
{

namespace
{
// How often, and how many times, the window looks for its frame.
constexpr int framePollMs = 50;
constexpr int maxFramePolls = 200;

// For how many of those periods the moves and resizes after a restore are brought within the work area.
constexpr int restoreWatchTicks = 10;
} // namespace

juce::String mainWindowTitle (const juce::String& applicationName)
{
    return applicationName + " - v" + ORLAVO_VERSION_STRING;
}

juce::Rectangle<int> mainWindowContentArea (juce::Rectangle<int> workArea, juce::BorderSize<int> frame)
{
    const auto area = frame.subtractedFrom (workArea);
    return area.withSize (std::max (1, area.getWidth()), std::max (1, area.getHeight()));
}

juce::Rectangle<int> mainWindowContentWithin (juce::Rectangle<int> content, juce::BorderSize<int> frame, juce::Rectangle<int> workArea)
{
    const auto whole = frame.addedTo (content);

    if (workArea.contains (whole) || workArea.isEmpty())
        return content;

    const auto within = whole.withSize (std::min (whole.getWidth(), workArea.getWidth()), std::min (whole.getHeight(), workArea.getHeight()))
                            .constrainedWithin (workArea);
    const auto area = frame.subtractedFrom (within);
    return area.withSize (std::max (1, area.getWidth()), std::max (1, area.getHeight()));
}

MainWindow::MainWindow (const juce::String& applicationName, MainComponent::Options options)
    : DocumentWindow (applicationName,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    auto content = std::make_unique<MainComponent> (std::move (options));
    mainComponent = content.get();
    setUsingNativeTitleBar (true);
    setContentOwned (content.release(), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setName (mainWindowTitle (applicationName));
    setVisible (true);
    setResizeLimits (minimumWidth, minimumHeight, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

    juce::Desktop::getInstance().addFocusChangeListener (this);
    timerCallback();
}

MainWindow::~MainWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void MainWindow::globalFocusChanged (juce::Component* focused)
{
    const auto elsewhere = focused != nullptr && focused->getTopLevelComponent() != this;

    // The window that held the focus has closed, or hands it back: draw everything again.
    if (focusWasElsewhere && ! elsewhere)
        drawAgainAfterAnotherWindow();

    focusWasElsewhere = elsewhere;
}

void MainWindow::timerCallback()
{
    auto* peer = getPeer();

    // What the window manager sent may wait, unread, for the next event.
    if (peer != nullptr)
        wakeWindowEvents (*peer);

    if (! waitingForFrame)
    {
        // The moves and resizes that bring the window back from being maximised have come, and
        // what the display sent after another window closed has been read.
        restoreTicks = std::max (0, restoreTicks - 1);

        // Once more when the watch ends, should the exposure never have come.
        if (wakeTicks > 0 && --wakeTicks == 0)
            repaint();

        if (restoreTicks == 0 && wakeTicks == 0)
            stopTimer();

        return;
    }

    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();

    if (! frame)
    {
        if (++framePolls > maxFramePolls)
        {
            waitingForFrame = false;
            stopTimer();
        }
        else if (! isTimerRunning())
        {
            startTimer (framePollMs);
        }

        return;
    }

    waitingForFrame = false;
    stopTimer();
    wasMaximised = isMaximised();

    // A maximised or minimised window stays as it is.
    if (wasMaximised || isMinimised())
        return;

    setBounds (mainWindowContentArea (workArea(), *frame));
}

juce::Rectangle<int> MainWindow::workArea() const
{
    if (const auto area = mainDisplayWorkArea(); ! area.isEmpty())
        return area;

    return getScreenBounds();
}

bool MainWindow::isMaximised()
{
    // The framework knows of its own maximising only, not of the window manager's button.
    auto* peer = getPeer();
    return isFullScreen() || (peer != nullptr && isMaximisedByWindowManager (*peer));
}

void MainWindow::moved()
{
    DocumentWindow::moved();
    followMaximisedState();
}

void MainWindow::resized()
{
    DocumentWindow::resized();
    followMaximisedState();
}

void MainWindow::followMaximisedState()
{
    // Until the frame is known, the fit at its arrival places the window.
    auto* peer = getPeer();

    if (peer == nullptr || isWaitingForFrame() || ! isVisible())
        return;

    const auto frame = peer->getFrameSizeIfPresent();
    const auto maximised = isMaximised();

    // A window manager may flag the window as restored before it gives back the size: the moves
    // and resizes that follow closely are part of the restore.
    if (std::exchange (wasMaximised, maximised) && ! maximised)
    {
        restoreTicks = restoreWatchTicks;
        startTimer (framePollMs);
    }

    if (restoreTicks == 0 || maximised || ! frame || isMinimised())
        return;

    if (const auto within = mainWindowContentWithin (getBounds(), *frame, workArea()); within != getBounds())
        setBounds (within);
}

void MainWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        drawAgainAfterAnotherWindow();
}

void MainWindow::drawAgainAfterAnotherWindow()
{
    repaint();

    // A window manager takes the closed window's frame off the screen after this repaint may
    // already have run, and the exposure it then sends can wait unread until the next event: for
    // a few timer periods the window reads what the display sent, and so draws those parts again.
    wakeTicks = restoreWatchTicks;

    if (! isTimerRunning())
        startTimer (framePollMs);
}

void MainWindow::closeButtonPressed()
{
    if (onCloseButton)
        onCloseButton();
    else if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

} // namespace orlavo

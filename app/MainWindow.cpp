#include "app/MainWindow.h"

#include <limits>

namespace orlavo
{

namespace
{
// How often, and how many times, the window looks for its frame.
constexpr int framePollMs = 50;
constexpr int maxFramePolls = 200;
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
        repaint();

    focusWasElsewhere = elsewhere;
}

void MainWindow::timerCallback()
{
    auto* peer = getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();

    if (! frame)
    {
        if (++framePolls > maxFramePolls)
            stopTimer();
        else if (! isTimerRunning())
            startTimer (framePollMs);

        return;
    }

    stopTimer();

    // A maximised or minimised window stays as it is.
    if (isFullScreen() || isMinimised())
        return;

    setBounds (mainWindowContentArea (workArea(), *frame));
}

juce::Rectangle<int> MainWindow::workArea() const
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return getScreenBounds();
}

void MainWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();

    if (isActiveWindow())
        repaint();
}

void MainWindow::closeButtonPressed()
{
    if (onCloseButton)
        onCloseButton();
    else if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

} // namespace orlavo

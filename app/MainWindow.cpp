#include "app/MainWindow.h"

#include <limits>

namespace orlavo
{

juce::String mainWindowTitle (const juce::String& applicationName)
{
    return applicationName + " - v" + ORLAVO_VERSION_STRING;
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
}

void MainWindow::closeButtonPressed()
{
    if (onCloseButton)
        onCloseButton();
    else if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}

} // namespace orlavo

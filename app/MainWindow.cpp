#include "app/MainWindow.h"

#include "model/Palette.h"

namespace orlavo
{

juce::String mainWindowTitle (const juce::String& applicationName)
{
    return applicationName + " - v" + ORLAVO_VERSION_STRING;
}

MainWindow::MainWindow (const juce::String& applicationName)
    : DocumentWindow (applicationName, windowBackgroundColour, DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (900, 600);
    setName (mainWindowTitle (applicationName));
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace orlavo

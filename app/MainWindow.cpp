#include "app/MainWindow.h"

#include "model/Palette.h"

namespace orlavo
{

MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, windowBackgroundColour, DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (900, 600);
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

} // namespace orlavo

#include "app/OrlavoApplication.h"

namespace orlavo
{

void OrlavoApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void OrlavoApplication::shutdown()
{
    mainWindow = nullptr;
}

void OrlavoApplication::systemRequestedQuit()
{
    quit();
}

} // namespace orlavo

START_JUCE_APPLICATION (orlavo::OrlavoApplication)

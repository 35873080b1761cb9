#pragma once

#include "app/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

class OrlavoApplication final : public juce::JUCEApplication
{
public:
    OrlavoApplication() = default;

    const juce::String getApplicationName() override { return "Orlavo"; }
    const juce::String getApplicationVersion() override { return ORLAVO_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace orlavo

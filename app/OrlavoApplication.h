#pragma once

#include "app/InstanceChannel.h"
#include "app/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orlavo
{

// The application's entry into the framework's life cycle: one running instance per user (a later
// one hands its project path over and ends), the main window, a project named on the command line,
// and every request to quit through the unsaved-changes question.
//
// The framework's own single-instance check is left off: on this platform its lock is shared by
// every user and it cannot pass a command line on; the instance channel does both.
class OrlavoApplication final : public juce::JUCEApplication
{
public:
    OrlavoApplication() = default;

    const juce::String getApplicationName() override { return "Orlavo"; }
    const juce::String getApplicationVersion() override { return ORLAVO_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    // Opens the project that a later instance's message names: the path it resolved from its own
    // arguments, taken whole as one argument (through the unsaved-changes question when a video
    // is loaded); anything else is ignored.
    void openFileFromCommandLine (const juce::String& commandLine);

private:
    void openProjectFile (const juce::File& file);

    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace orlavo

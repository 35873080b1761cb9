#pragma once

#include "app/MainWindow.h"
#include "backend/BackendClient.h"
#include "ScriptedShellDialogs.h"
#include "support/LocalBackendProcess.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestAudioDeviceType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace orlavo::test
{

// A first render of the demo pieces takes seconds in a release build and far longer under the
// sanitizers on a loaded machine; the bound only ends a hung run.
constexpr int endToEndBoundMs = 600000;

// What the end-to-end tests run the application against, all under a temporary folder: a
// 24-second clip made by ffmpeg (640 × 360, H.264 with an AAC sound track) at Clips/spot.mp4, the
// local backend with the demo universes and one demo user, the test sound device, the scripted
// boxes and choosers, a recording alert presenter, and the settings and asset folders. The window
// is opened by the test, with the options made here. Message thread only.
class EndToEndWorld final
{
public:
    EndToEndWorld();
    ~EndToEndWorld();

    // The main window's options over all of the above; once only (the dialogs move into them).
    MainComponent::Options makeOptions();

    juce::File work;
    juce::File clip;
    std::string email = "demo@orlavo.example";
    std::string password;
    std::unique_ptr<LocalBackendProcess> backend;
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<TestAudioDeviceState> device = std::make_shared<TestAudioDeviceState>();
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    ScriptedShellDialogs* dialogs = nullptr; // owned by the window once it is open
    bool quitAsked = false;

private:
    std::unique_ptr<ScriptedShellDialogs> scriptedDialogs = std::make_unique<ScriptedShellDialogs>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EndToEndWorld)
};

// Writes a PNG of the component to the end-to-end folder of the build tree, under the name.
void writeEndToEndStep (juce::Component& component, const juce::String& name);

} // namespace orlavo::test

#pragma once

#include "app/MainComponent.h"
#include "backend/BackendClient.h"
#include "ScriptedShellDialogs.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TestAudioDeviceType.h"

#include <functional>
#include <memory>

namespace orlavo::test
{

// The main window's options that keep a test process to itself: no quit, a web page opener that
// opens nothing, the settings file and the asset folder in the work folder, no crash handler, no
// password kept and the given backend client.
inline MainComponent::Options isolatedWindowOptions (const juce::File& work, BackendClient& client)
{
    MainComponent::Options options;
    options.quitApplication = [] {};
    options.openWebPage = [] (const juce::String&)
    {
        return true;
    };
    options.settingsFile = work.getChildFile ("Orlavo.settings");
    options.assetFolder = work.getChildFile ("Assets");
    options.installCrashHandler = false;
    options.backendClient = &client;
    return options;
}

// The main window's options for a test over the given parts: the isolated options above with the
// test sound device, the scripted boxes, the recording alert presenter and the given quit.
inline MainComponent::Options testWindowOptions (const juce::File& work, BackendClient& client,
                                                 std::shared_ptr<TestAudioDeviceState> device,
                                                 std::shared_ptr<RecordingAlertPresenter> alerts,
                                                 std::unique_ptr<ScriptedShellDialogs> dialogs, std::function<void()> quit)
{
    auto options = isolatedWindowOptions (work, client);
    options.quitApplication = std::move (quit);
    options.prepareAudio = [sound = std::move (device)] (juce::AudioDeviceManager& manager)
    {
        manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (sound));
    };
    options.dialogs = std::move (dialogs);
    options.alertPresenter = std::move (alerts);
    return options;
}

} // namespace orlavo::test

#pragma once

#include "app/MainWindow.h"
#include "backend/BackendClient.h"

#include <memory>

namespace orlavo::test
{

// The main window as the application opens it, less what a test process must not do (a crash
// handler, the user's settings and assets).
class OpenedMainWindow final
{
public:
    OpenedMainWindow()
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
        window = std::make_unique<MainWindow> ("Orlavo", std::move (options));
    }

    ~OpenedMainWindow()
    {
        window.reset();
        work.deleteRecursively();
    }

    const juce::File work = juce::File::createTempFile ("window");
    BackendClient client { "http://127.0.0.1:1/" }; // nothing listens there: requests fail at once
    std::unique_ptr<MainWindow> window;
};

} // namespace orlavo::test

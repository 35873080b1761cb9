// The main window as the application opens it, on a real (virtual) display.
#include "app/MainWindow.h"

#include "backend/BackendClient.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

TEST (MainWindow, OpensOnTheDisplayTitledWithTheNameAndVersion)
{
    EXPECT_EQ (mainWindowTitle ("Orlavo"), "Orlavo - v1.1.11");

    // As the application opens it, less what a test process must not do (a crash handler, the
    // user's settings and assets).
    const auto work = juce::File::createTempFile ("window");
    MainComponent::Options options;
    options.quitApplication = [] {};
    options.openWebPage = [] (const juce::String&)
    {
        return true;
    };
    options.settingsFile = work.getChildFile ("Orlavo.settings");
    options.assetFolder = work.getChildFile ("Assets");
    options.installCrashHandler = false;
    BackendClient client { "http://127.0.0.1:1/" }; // nothing listens there: requests fail at once
    options.backendClient = &client;
    MainWindow window ("Orlavo", std::move (options));

    EXPECT_EQ (window.getName(), "Orlavo - v1.1.11");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    ASSERT_NE (window.getPeer(), nullptr) << "no window was opened on the display";
    EXPECT_TRUE (window.isShowing());
    EXPECT_TRUE (window.isOnDesktop());
}

} // namespace
} // namespace orlavo

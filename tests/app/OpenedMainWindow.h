#pragma once

#include "TestWindowOptions.h"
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
        window = std::make_unique<MainWindow> ("Orlavo", isolatedWindowOptions (work, client));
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

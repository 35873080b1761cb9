#pragma once

#include "ui/WebPageOpener.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace orlavo
{

// What the update box does when the user chooses to download the new version: open the download
// page, then end the application. Empty members stand for the system's browser and the
// framework's quit.
struct UpdateActions
{
    WebPageOpener openWebPage;
    std::function<void()> quit;
};

// "A new version (<build>) of Orlavo is available! Would you like to download it now?"
juce::String updateMessage (const juce::String& build);

// Message thread. Runs the modal "Update Available" box with the buttons "Download" (Return) and
// "Later" (Escape); returns 1 for Download, after opening the download page and quitting, and 0
// for Later, having changed nothing. The application's only modal box.
int showUpdateDialog (const juce::String& build, const UpdateActions& actions);

} // namespace orlavo

/*
 * Shows the update prompt synchronously. On Download it opens the download page and then quits,
 * using the given actions where they are set and the defaults otherwise.
 */
#include "ui/pages/UpdateDialog.h"

#include "backend/BackendConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

juce::String updateMessage (const juce::String& build)
{
    return "A new version (" + build + ") of Orlavo is available! Would you like to download it now?";
}

int showUpdateDialog (const juce::String& build, const UpdateActions& actions)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::AlertWindow box ("Update Available", updateMessage (build), juce::MessageBoxIconType::WarningIcon);
    box.addButton ("Download", 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Later", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Blocks in a nested modal loop until a button or its key is pressed.
    const auto result = box.runModalLoop();

    if (result == 1)
    {
        if (actions.openWebPage)
            actions.openWebPage (downloadPageUrl());
        else
            openInBrowser (downloadPageUrl());

        // Quitting comes after the page is opened, so the browser request is made before the
        // application starts shutting down.
        if (actions.quit)
            actions.quit();
        else
            juce::JUCEApplicationBase::quit();
    }

    return result;
}

} // namespace orlavo

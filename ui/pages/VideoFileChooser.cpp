#include "ui/pages/VideoFileChooser.h"

namespace orlavo
{

juce::File videoChooserStartFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    if (desktop.isDirectory())
        return desktop;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

SystemVideoFileChooser::SystemVideoFileChooser (bool useDesktopDialog)
    : chooser (std::make_unique<juce::FileChooser> (title, videoChooserStartFolder(), filter, useDesktopDialog))
{
}

void SystemVideoFileChooser::chooseVideo (Completion done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (open)
        return;

    open = true;

    // The framework drops the callback when the chooser is destroyed first, so this is never
    // reached through a dead object.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, done = std::move (done)] (const juce::FileChooser& finished)
                          {
                              open = false;

                              if (done)
                                  done (finished.getResult());
                          });
}

} // namespace orlavo

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The window's title: the application's name, " - v" and its version ("Orlavo - v1.1.11").
juce::String mainWindowTitle (const juce::String& applicationName);

// The application's one window, titled with the name and version.
class MainWindow final : public juce::DocumentWindow
{
public:
    // Given the application's name; the window adds the version to it in its title.
    explicit MainWindow (const juce::String& applicationName);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace orlavo

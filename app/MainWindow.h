#pragma once

#include "app/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The title the main window carries: the application's name, " - v" and its version.
juce::String mainWindowTitle (const juce::String& applicationName);

// The application's one window: it holds the root component, sized to the main display's work
// area and centred, resizable down to 800 x 600. Closing it asks the application to quit, which
// goes through the unsaved-changes question.
class MainWindow final : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 600;

    MainWindow (const juce::String& applicationName, MainComponent::Options options = {});

    MainComponent& getMainComponent() noexcept { return *mainComponent; }

    void closeButtonPressed() override;

    // What the close button does; the running application's quit request when empty.
    std::function<void()> onCloseButton;

private:
    MainComponent* mainComponent = nullptr; // owned as the content component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace orlavo

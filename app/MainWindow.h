#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The application's one window, titled with the name and version.
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace orlavo

/*
 * Implements the warning presenter by passing title and message straight to the framework's
 * asynchronous warning box.
 */
#include "ui/AlertBoxPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

void AlertBoxPresenter::presentWarning (const juce::String& title, const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

} // namespace orlavo

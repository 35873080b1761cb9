#pragma once

#include <juce_core/juce_core.h>

namespace orlavo
{

// Shows one warning box. The application installs one that opens a real box; tests install one
// that records what would be shown. Called on the message thread only.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    virtual void presentWarning (const juce::String& title, const juce::String& message) = 0;
};

} // namespace orlavo

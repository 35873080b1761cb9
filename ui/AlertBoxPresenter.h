#pragma once

#include "backend/AlertPresenter.h"

namespace orlavo
{

// Shows a report as the framework's warning box: asynchronous, one button with the default
// label, no owning component and no completion callback.
class AlertBoxPresenter final : public AlertPresenter
{
public:
    void presentWarning (const juce::String& title, const juce::String& message) override;
};

} // namespace orlavo

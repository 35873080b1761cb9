#pragma once

#include "ui/popups/PopUpBase.h"

#include <functional>

namespace orlavo
{

// Asks for confirmation before a section is removed: a title card and a card with "Cancel" and
// the red "Yes, remove". It never closes itself; the opener's callables do. Opened 300 x 104.
// Message thread only.
class RemoveSectionPopUp final : public PopUpBase
{
public:
    RemoveSectionPopUp();

    std::function<void()> onCancel;
    std::function<void()> onRemove;

    void paint (juce::Graphics&) override;
    void resized() override;

    // For tests.
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    juce::Button& getRemoveButton() noexcept { return removeButton; }

private:
    juce::TextButton cancelButton { "Cancel" };
    juce::DrawableButton removeButton { "Yes, remove", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoveSectionPopUp)
};

} // namespace orlavo

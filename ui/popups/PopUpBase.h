#pragma once

#include "ui/ComponentBase.h"

#include <functional>
#include <vector>

namespace orlavo
{

// The base of the editor's small pop-ups: a titled panel that a call-out box owns and deletes,
// and that reports its own destruction through onClose. Pop-ups report everything else through
// callables their opener sets; a callable left empty is simply not called. Message thread only.
class PopUpBase : public ComponentBase
{
public:
    explicit PopUpBase (const juce::String& titleText);

    // Calls onClose when it is set.
    ~PopUpBase() override;

    // Called once, from the destructor, however the pop-up is closed. May stay empty.
    std::function<void()> onClose;

    void resized() override;

protected:
    // Fills one card per row height, the first with rounded top corners, the last with rounded
    // bottom corners, one pixel apart, in the panel colour at 90 % opacity.
    void paintCards (juce::Graphics&, const std::vector<int>& rowHeights) const;

    // The panel colour the pop-ups are filled with.
    static juce::Colour backgroundColour();

    juce::Label title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpBase)
};

} // namespace orlavo

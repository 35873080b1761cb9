#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orlavo
{

// One pill-shaped, colourful toggle button of a cloud. It paints its own gradient shape and
// leaves the text (and the selected button's tick) to its look-and-feel. Message thread only.
class CloudButton final : public juce::TextButton
{
public:
    // colourIndex chooses the gradient pair; a group passes the button's index.
    CloudButton (const juce::String& label, int colourIndex);

    // Called when the pointer enters the button; may stay empty.
    std::function<void()> onHover;

    int getColourIndex() const noexcept { return colourIndex; }
    bool isHovered() const noexcept { return hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int colourIndex = 0;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudButton)
};

} // namespace orlavo

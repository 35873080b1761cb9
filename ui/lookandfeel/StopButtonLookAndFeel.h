#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The transport's stop button: the play button's rimmed box with a white rounded square. The
// button's own images and text are not drawn.
class StopButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    StopButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isHighlighted, bool isDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopButtonLookAndFeel)
};

} // namespace orlavo

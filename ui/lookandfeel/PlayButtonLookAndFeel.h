#pragma once

#include "ui/lookandfeel/CustomLookAndFeel.h"

namespace orlavo
{

// The transport's play/pause button: a rimmed box with the white play icon, or the pause icon
// while isPlaying is set. The owner sets isPlaying and repaints the button; a click alone
// changes nothing. The button's own images and text are not drawn.
class PlayButtonLookAndFeel final : public CustomLookAndFeel
{
public:
    PlayButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isHighlighted, bool isDown) override;

    // Whether the owner's media now plays. Message thread.
    bool isPlaying = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayButtonLookAndFeel)
};

} // namespace orlavo

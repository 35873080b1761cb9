#pragma once

#include "ui/lookandfeel/CustomLookAndFeel.h"

namespace orlavo
{

// The media selector's buttons: a rimmed dark box with a chevron at the right, and left-aligned
// white text that is cut, never squeezed, before the chevron.
class MediaButtonLookAndFeel final : public CustomLookAndFeel
{
public:
    MediaButtonLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaButtonLookAndFeel)
};

} // namespace orlavo

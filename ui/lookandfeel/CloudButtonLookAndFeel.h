#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The audio-universe cloud buttons: no background (each button paints its own), text in white
// when on or under the mouse and 70 % white otherwise, and the tick image beside the text of a
// selected button. The tick image comes from the image cache, so every instance shares one
// decoded copy. One per button group.
class CloudButtonLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    CloudButtonLookAndFeel();
    ~CloudButtonLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    const juce::Image& getTickImage() const noexcept { return tickImage; }

private:
    juce::Image tickImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudButtonLookAndFeel)
};

} // namespace orlavo

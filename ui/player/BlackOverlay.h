#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// Dims the page behind the audio-universe selector: the page background at 60 % opacity.
class BlackOverlay final : public juce::Component
{
public:
    BlackOverlay() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlackOverlay)
};

} // namespace orlavo

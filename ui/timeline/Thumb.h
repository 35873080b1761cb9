#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The playhead marker of the timeline slider: a 14-pixel head that points down over the tick
// ruler and a 2-pixel line down over the section strip. It takes no clicks, so a press on it
// reaches the slider underneath.
class Thumb final : public juce::Component
{
public:
    Thumb();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Where the head's sides end, as a fraction of the head's height.
    float shoulder = 0.7f;
    juce::Path shape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
};

} // namespace orlavo

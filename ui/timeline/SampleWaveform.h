#pragma once

#include "ui/timeline/WaveformReducer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

namespace orlavo
{

// The rendered piece drawn as a row of white bars over the section blocks: one bar every
// 7 pixels, as tall as the loudest sample of its stretch. It takes no clicks itself, so presses
// fall through to the section views beneath. Message thread only.
class SampleWaveform final : public juce::Component
{
public:
    SampleWaveform();

    // Keeps a copy of the piece (channel 0 of the rendered main piece) and redraws the bars.
    // A null or empty piece clears them.
    void setSamples (const float* data, size_t count);

    const WaveformReducer& getReducer() const noexcept { return reducer; }

    // The bars' outline as the next paint fills it (built on first use after a change).
    const juce::Path& getBars();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Bar height at a value of 1.0 and the bars' foot, as fractions of the height.
    static constexpr float barScale = 0.36f;
    static constexpr float baseline = 0.84f;

private:
    WaveformReducer reducer;
    juce::Path bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWaveform)
};

} // namespace orlavo

#include "ui/timeline/SampleWaveform.h"

#include "model/Palette.h"

namespace orlavo
{

SampleWaveform::SampleWaveform()
{
    setInterceptsMouseClicks (false, true);
}

void SampleWaveform::setSamples (const float* data, size_t count)
{
    JUCE_ASSERT_MESSAGE_THREAD

    reducer.setSamples (data, count);
    resized();
}

const juce::Path& SampleWaveform::getBars()
{
    if (bars.isEmpty() && reducer.hasData())
    {
        const auto height = static_cast<float> (getHeight());
        const auto base = height * baseline;
        const auto scale = height * barScale;
        const auto* values = reducer.getColumnValues();

        for (size_t i = 0; i < reducer.getColumnCount(); ++i)
        {
            const auto x = static_cast<float> (WaveformReducer::pixelsPerBar * static_cast<int> (i));
            bars.addLineSegment ({ x, base, x, base - scale * values[i] }, 2.0f);
        }
    }

    return bars;
}

void SampleWaveform::paint (juce::Graphics& g)
{
    if (! reducer.hasData())
        return;

    g.setColour (textColour);
    g.fillPath (getBars());
}

void SampleWaveform::resized()
{
    reducer.reduce (getWidth());
    bars.clear();
    repaint();
}

} // namespace orlavo

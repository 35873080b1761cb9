/*
 * Turns a sample source into bars. Each read goes through the source callable, the WaveformReducer
 * keeps one value per bar, and getBars rebuilds the bars path lazily after any change clears it.
 */
#include "ui/timeline/SampleWaveform.h"

#include "model/Palette.h"

namespace orlavo
{

SampleWaveform::SampleWaveform()
{
    setInterceptsMouseClicks (false, true);
}

WaveformSamples SampleWaveform::read() const
{
    // An unset source reads as a null, zero-length piece.
    return source ? source() : WaveformSamples {};
}

void SampleWaveform::setSource (std::function<WaveformSamples()> newSource)
{
    JUCE_ASSERT_MESSAGE_THREAD

    source = std::move (newSource);

    // Other samples: what the bars showed says nothing about them.
    const auto samples = read();
    reducer.reduce (getWidth(), samples.data, samples.count, 0);
    bars.clear();
    repaint();
}

void SampleWaveform::setSamples (const float* data, size_t count)
{
    JUCE_ASSERT_MESSAGE_THREAD

    setSource ([data, count]
               {
                   return WaveformSamples { data, count };
               });
}

void SampleWaveform::sourceChanged (const TrackChange& change)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto samples = read();
    reducer.applyChange (getWidth(), samples.data, samples.count, change);
    // Only the changed columns are repainted; the path is cleared there, and only if some column
    // changed.
    repaintChangedBars();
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
            // At height 100 the foot is at y 84 and a value of 1.0 reaches y 48; bar i stands at x
            // 7 i and is 2 pixels thick.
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

void SampleWaveform::repaintChangedBars()
{
    const auto first = static_cast<int> (reducer.getFirstChangedColumn());
    const auto last = static_cast<int> (reducer.getLastChangedColumn());

    // The changed range runs from first to last − 1; an empty range repaints nothing.
    if (first >= last)
        return;

    bars.clear();

    // A bar is a line 2 pixels wide centred on its x; a pixel either side covers the rounding.
    const auto left = WaveformReducer::pixelsPerBar * first - 2;
    // Columns 2 to 4 at 7 pixels per bar give left 12 and right 31, so x 12 to 30 is repainted.
    const auto right = WaveformReducer::pixelsPerBar * (last - 1) + 3;
    repaint (left, 0, right - left, getHeight());
}

void SampleWaveform::resized()
{
    const auto samples = read();
    reducer.reduce (getWidth(), samples.data, samples.count, reducer.getContents());
    bars.clear();
    repaint();
}

} // namespace orlavo

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orlavo
{

// Reduces a rendered piece to one value per bar of the waveform strip: one bar every 7 pixels,
// each the loudest |sample| of its stretch of the piece, or the piece read at the bar's position
// when it holds fewer than 2 samples per bar.
//
// It keeps its own copy of the samples. The sample store and the bar buffers grow when needed
// and never shrink; a reduction allocates only when a buffer must grow. Message thread only.
class WaveformReducer final
{
public:
    static constexpr int pixelsPerBar = 7;

    WaveformReducer();

    // Copies count samples (at most 2^31 − 1 of them) into the store. A null or empty piece is
    // not copied: the store then holds nothing and the next reduction clears the bars.
    // Does not reduce.
    void setSamples (const float* data, size_t count);

    // Recomputes the bars for a strip of the given width in pixels. Replaces the stored samples by
    // their absolute values.
    void reduce (int width);

    size_t getSampleCount() const noexcept { return sampleCount; }
    size_t getSampleCapacity() const noexcept { return samplesCapacity; }
    const float* getSamples() const noexcept { return samples.get(); }

    size_t getColumnCount() const noexcept { return columnCount; }
    size_t getColumnCapacity() const noexcept { return columnCapacity; }
    const float* getColumnValues() const noexcept { return columnValues.get(); }
    const float* getColumnPositions() const noexcept { return columnPositions.get(); }

    // True after a reduction with samples; false before any and after one without.
    bool hasData() const noexcept { return dataPresent; }

    // True when the last reduction read the piece at the bars' positions instead of taking peaks.
    bool isInterpolated() const noexcept { return interpolated; }

private:
    juce::HeapBlock<float> samples;
    size_t samplesCapacity = 4000;
    size_t sampleCount = 0;
    size_t columnCount = 200;
    size_t columnCapacity = 200;
    juce::HeapBlock<float> columnPositions;
    juce::HeapBlock<float> columnValues;
    bool interpolated = false;
    bool dataPresent = false;

    // The part of the stored samples shown, as fractions of the sample count.
    float windowStart = 0.0f;
    float windowEnd = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformReducer)
};

} // namespace orlavo

#pragma once

#include "engine/TrackChange.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orlavo
{

// Reduces a rendered piece to one value per bar of the waveform strip: one bar every 7 pixels,
// each the loudest |sample| of its stretch of the piece, or the piece read at the bar's position
// when it holds fewer than 2 samples per bar.
//
// It reads the samples where they lie (the song's track), never copying them and never writing
// them, and after a render recomputes only the bars whose stretches the render changed, which
// gives exactly the values of a full reduction. The bar buffers grow when needed and never
// shrink; a reduction allocates only when they must grow.
//
// Thread contract: message thread only. The samples must not be written while it reads them:
// the main song's track is rendered on the message thread too, so a reduction there, between
// renders, never meets a render (the audio thread only reads the track as well).
class WaveformReducer final
{
public:
    static constexpr int pixelsPerBar = 7;

    WaveformReducer();

    // Recomputes every bar for a strip of the given width in pixels from count samples (at most
    // 2^31 − 1 of them are read). Null or empty samples clear the bars. contents names the samples
    // shown (see TrackChange); 0 when they are not a track's known samples.
    void reduce (int width, const float* samples, size_t count, uint64_t contents = 0);

    // After a render changed the samples as the change says. When the bars show the samples the
    // render started from (its `before`, at the same width and count, as peaks), only the bars
    // whose stretch meets one of its spans are recomputed; when they show its result already,
    // nothing is; otherwise every bar is. The bars then show the change's `after`.
    void applyChange (int width, const float* samples, size_t count, const TrackChange& change);

    // The samples the last reduction read, and their number (0 when unknown).
    size_t getSampleCount() const noexcept { return sampleCount; }
    uint64_t getContents() const noexcept { return contents; }

    size_t getColumnCount() const noexcept { return columnCount; }
    size_t getColumnCapacity() const noexcept { return columnCapacity; }
    const float* getColumnValues() const noexcept { return columnValues.get(); }
    const float* getColumnPositions() const noexcept { return columnPositions.get(); }

    // The bars whose value the last reduction or change altered: [first, last), empty when none.
    size_t getFirstChangedColumn() const noexcept { return changedFirst; }
    size_t getLastChangedColumn() const noexcept { return changedLast; }

    // How many bars the last reduction or change recomputed.
    size_t getColumnsRecomputed() const noexcept { return recomputed; }

    // True after a reduction with samples; false before any and after one without.
    bool hasData() const noexcept { return dataPresent; }

    // True when the last reduction read the piece at the bars' positions instead of taking peaks.
    bool isInterpolated() const noexcept { return interpolated; }

private:
    // Sizes the bar buffers for the width; the number of bars.
    size_t layOutColumns (int width);

    // The peak of the bar's stretch: its first sample and length, kept inside the samples.
    void computePeak (size_t column, const float* samples);
    int64_t stretchStart (size_t column) const noexcept;
    int64_t stretchEnd (size_t column) const noexcept;

    // Sets a bar's value, noting the bars that changed.
    void setValue (size_t column, float value) noexcept;

    size_t sampleCount = 0;
    uint64_t contents = 0;
    size_t columnCount = 200;
    size_t columnCapacity = 200;
    juce::HeapBlock<float> columnPositions;
    juce::HeapBlock<float> columnValues;
    juce::HeapBlock<float> shortPiece; // a piece of fewer than 2 samples per bar, as |sample|
    size_t shortCapacity = 0;
    int64_t stretch = 0; // samples per bar, whole
    size_t changedFirst = 0;
    size_t changedLast = 0;
    size_t recomputed = 0;
    bool interpolated = false;
    bool dataPresent = false;

    // The part of the samples shown, as fractions of the sample count.
    float windowStart = 0.0f;
    float windowEnd = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformReducer)
};

} // namespace orlavo

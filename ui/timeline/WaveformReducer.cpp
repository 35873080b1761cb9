/*
 * Reduces a sample buffer to one value per bar of pixelsPerBar pixels across a window of the
 * samples: the largest absolute sample in each bar's stretch, or, below two samples per bar,
 * absolute samples interpolated at the bars' positions. reduce recomputes every bar; applyChange
 * recomputes only the bars whose stretches meet the changed spans, when the layout and the shown
 * contents allow it, and otherwise falls back to reduce. Both leave recomputed and the changed
 * range changedFirst to changedLast, end exclusive, for the caller.
 */
#include "ui/timeline/WaveformReducer.h"

#include "engine/VectorOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orlavo
{

namespace
{
// Counts are capped so that they fit the int32_t counts the vector operations take.
constexpr size_t maximumSampleCount = static_cast<size_t> (std::numeric_limits<int32_t>::max());
}

WaveformReducer::WaveformReducer()
{
    columnPositions.calloc (columnCapacity);
    columnValues.calloc (columnCapacity);
}

size_t WaveformReducer::layOutColumns (int width)
{
    const auto columns = width > 0 ? static_cast<size_t> (width / pixelsPerBar) : 0;

    // Buffers only grow; the old values are dropped, and reduce then sets every column.
    if (columns > columnCapacity)
    {
        columnPositions.free();
        columnValues.free();
        columnPositions.calloc (columns);
        columnValues.calloc (columns);
        columnCapacity = columns;
    }

    return columns;
}

int64_t WaveformReducer::stretchStart (size_t column) const noexcept
{
    // Float positions lose whole samples past 2^24, so each stretch is kept inside the samples.
    const auto count = static_cast<int64_t> (sampleCount);
    return std::clamp<int64_t> (static_cast<int64_t> (std::floor (columnPositions[column])), 0, count);
}

int64_t WaveformReducer::stretchEnd (size_t column) const noexcept
{
    const auto first = stretchStart (column);
    // The end never passes the samples: with 1000 samples, a start of 990 and a stretch of 20, it
    // is 1000.
    return first + std::min<int64_t> (stretch, static_cast<int64_t> (sampleCount) - first);
}

void WaveformReducer::setValue (size_t column, float value) noexcept
{
    // An unchanged value leaves the changed range alone.
    if (columnValues[column] == value)
        return;

    columnValues[column] = value;
    changedFirst = std::min (changedFirst, column);
    changedLast = std::max (changedLast, column + 1);
}

void WaveformReducer::computePeak (size_t column, const float* samples)
{
    const auto first = stretchStart (column);
    setValue (column, vectorMaxAbs (samples + first, static_cast<int32_t> (stretchEnd (column) - first)));
    ++recomputed;
}

void WaveformReducer::reduce (int width, const float* samples, size_t count, uint64_t contentsShown)
{
    columnCount = layOutColumns (width);
    contents = contentsShown;
    sampleCount = samples != nullptr ? std::min (count, maximumSampleCount) : 0;
    recomputed = columnCount;
    changedFirst = 0;
    changedLast = columnCount;

    if (columnCount == 0)
        return;

    const auto columns = static_cast<int32_t> (columnCount);

    // Without samples every bar is 0 and dataPresent is false, so the next applyChange does a full
    // reduce.
    if (sampleCount == 0)
    {
        vectorZero (columnValues.get(), columns);
        dataPresent = false;
        return;
    }

    dataPresent = true;
    const auto n = static_cast<int32_t> (sampleCount);
    // With a window from 0 to 1, 48000 samples and 100 bars, each bar covers 480 samples and the
    // positions run 0, 480, 960 and on.
    const auto samplesPerColumn = (windowEnd - windowStart) * static_cast<float> (sampleCount) / static_cast<float> (columnCount);
    vectorRamp (columnPositions.get(), columns, static_cast<float> (sampleCount) * windowStart, samplesPerColumn);

    if (samplesPerColumn >= 2.0f)
    {
        interpolated = false;
        stretch = static_cast<int64_t> (samplesPerColumn);

        for (size_t i = 0; i < columnCount; ++i)
            columnValues[i] = vectorMaxAbs (samples + stretchStart (i), static_cast<int32_t> (stretchEnd (i) - stretchStart (i)));
    }
    else
    {
        // Fewer than two samples per bar: a piece of at most a few thousand samples, read as
        // absolute values at the bars' fractional positions.
        interpolated = true;
        if (shortCapacity < sampleCount)
        {
            shortPiece.realloc (sampleCount);
            shortCapacity = sampleCount;
        }

        vectorAbs (samples, shortPiece.get(), n);
        interpolateLinear (columnPositions.get(), shortPiece.get(), n, columnValues.get(), columns);
    }
}

void WaveformReducer::applyChange (int width, const float* samples, size_t count, const TrackChange& change)
{
    const auto columns = width > 0 ? static_cast<size_t> (width / pixelsPerBar) : 0;
    const auto n = samples != nullptr ? std::min (count, maximumSampleCount) : 0;
    const auto sameBars = dataPresent && columns > 0 && columns == columnCount && n == sampleCount;

    // A change whose result is already shown recomputes nothing; a contents value of 0 never
    // matches.
    if (sameBars && change.after != 0 && change.after == contents)
    {
        recomputed = 0;
        changedFirst = changedLast = 0;
        return;
    }

    // Incremental work needs the same bars over the same samples, stretch mode, and a change that
    // starts from the contents shown.
    if (! sameBars || interpolated || change.before == 0 || change.before != contents)
    {
        reduce (width, samples, count, change.after);
        return;
    }

    recomputed = 0;
    // An empty range that setValue widens; if no bar changes, it is reset to 0 to 0 below.
    changedFirst = columnCount;
    changedLast = 0;
    size_t column = 0;

    // Spans and stretches both run left to right: every bar whose stretch meets a span, once.
    for (const auto& span : change.spans)
    {
        // Spans are read as half-open: a stretch ending at span.first is skipped, one starting
        // before span.second is recomputed; column is not reset between spans.
        while (column < columnCount && stretchEnd (column) <= span.first)
            ++column;

        for (; column < columnCount && stretchStart (column) < span.second; ++column)
            computePeak (column, samples);
    }

    if (changedFirst >= changedLast)
        changedFirst = changedLast = 0;

    contents = change.after;
}

} // namespace orlavo

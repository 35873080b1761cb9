#include "ui/timeline/WaveformReducer.h"

#include "engine/VectorOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orlavo
{

namespace
{
constexpr size_t maximumSampleCount = static_cast<size_t> (std::numeric_limits<int32_t>::max());
}

WaveformReducer::WaveformReducer()
{
    samples.calloc (samplesCapacity);
    columnPositions.calloc (columnCapacity);
    columnValues.calloc (columnCapacity);
}

void WaveformReducer::setSamples (const float* data, size_t count)
{
    if (data == nullptr || count == 0)
    {
        sampleCount = 0;
        return;
    }

    count = std::min (count, maximumSampleCount);

    if (samplesCapacity < count)
    {
        samples.free();
        samples.calloc (count);
        samplesCapacity = count;
    }

    std::memcpy (samples.get(), data, count * sizeof (float));
    sampleCount = count;
}

void WaveformReducer::reduce (int width)
{
    columnCount = width > 0 ? static_cast<size_t> (width / pixelsPerBar) : 0;

    if (columnCount > columnCapacity)
    {
        columnPositions.free();
        columnValues.free();
        columnPositions.calloc (columnCount);
        columnValues.calloc (columnCount);
        columnCapacity = columnCount;
    }

    if (columnCount == 0)
        return;

    const auto columns = static_cast<int32_t> (columnCount);

    if (sampleCount == 0)
    {
        vectorZero (columnValues.get(), columns);
        dataPresent = false;
        return;
    }

    dataPresent = true;
    const auto count = static_cast<int32_t> (sampleCount);
    vectorAbs (samples.get(), samples.get(), count);

    const auto samplesPerColumn = (windowEnd - windowStart) * static_cast<float> (sampleCount) / static_cast<float> (columnCount);
    vectorRamp (columnPositions.get(), columns, static_cast<float> (sampleCount) * windowStart, samplesPerColumn);

    if (samplesPerColumn >= 2.0f)
    {
        interpolated = false;
        const auto stretch = static_cast<int64_t> (samplesPerColumn);

        for (size_t i = 0; i < columnCount; ++i)
        {
            // Float positions lose whole samples past 2^24, so each stretch is kept inside the
            // stored samples.
            const auto first = std::clamp<int64_t> (static_cast<int64_t> (std::floor (columnPositions[i])), 0, count);
            const auto length = std::min<int64_t> (stretch, count - first);
            columnValues[i] = vectorMax (samples.get() + first, static_cast<int32_t> (length));
        }
    }
    else
    {
        interpolated = true;
        interpolateLinear (columnPositions.get(), samples.get(), count, columnValues.get(), columns);
    }
}

} // namespace orlavo

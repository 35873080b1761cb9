#include "ui/timeline/WaveformReducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orlavo
{
namespace
{

std::vector<float> valuesOf (const WaveformReducer& reducer)
{
    return { reducer.getColumnValues(), reducer.getColumnValues() + reducer.getColumnCount() };
}

TEST (WaveformReducer, MakesOneBarPerSevenPixels)
{
    const std::vector<float> piece (44100, 0.5f);

    const struct
    {
        int width;
        size_t bars;
    } cases[] = { { 0, 0 }, { 6, 0 }, { 7, 1 }, { 13, 1 }, { 700, 100 }, { 1382, 197 }, { -5, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        WaveformReducer reducer;
        reducer.setSamples (piece.data(), piece.size());
        reducer.reduce (c.width);
        EXPECT_EQ (reducer.getColumnCount(), c.bars);
        EXPECT_EQ (reducer.hasData(), c.bars > 0);
    }
}

TEST (WaveformReducer, EachBarIsThePeakOfItsStretch)
{
    // 44,100 samples on 700 px: 100 bars of 441 samples. Each stretch holds one negative spike,
    // at a different place, and a louder one just past its end (the next stretch's first sample).
    std::vector<float> piece (44100, 0.1f);

    for (size_t bar = 0; bar < 100; ++bar)
        piece[bar * 441 + (bar * 7) % 441] = -0.2f - 0.005f * static_cast<float> (bar);

    WaveformReducer reducer;
    reducer.setSamples (piece.data(), piece.size());
    reducer.reduce (700);

    ASSERT_EQ (reducer.getColumnCount(), 100u);
    EXPECT_FALSE (reducer.isInterpolated());

    for (size_t bar = 0; bar < 100; ++bar)
    {
        SCOPED_TRACE (bar);
        EXPECT_FLOAT_EQ (reducer.getColumnPositions()[bar], 441.0f * static_cast<float> (bar));
        EXPECT_FLOAT_EQ (reducer.getColumnValues()[bar], 0.2f + 0.005f * static_cast<float> (bar));
    }
}

TEST (WaveformReducer, AShortPieceIsReadAtTheBarsPositions)
{
    // 150 samples on 700 px: 1.5 samples per bar, fewer than 2, so values are interpolated.
    std::vector<float> piece (150);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = (i % 2 == 0 ? 1.0f : -1.0f) * static_cast<float> (i) / 150.0f;

    WaveformReducer reducer;
    reducer.setSamples (piece.data(), piece.size());
    reducer.reduce (700);

    ASSERT_EQ (reducer.getColumnCount(), 100u);
    EXPECT_TRUE (reducer.isInterpolated());

    for (size_t bar = 0; bar < 100; ++bar)
    {
        SCOPED_TRACE (bar);
        const auto position = 1.5 * static_cast<double> (bar);
        const auto k = static_cast<size_t> (std::floor (position));
        const auto f = position - static_cast<double> (k);
        const auto expected = static_cast<double> (k) / 150.0 * (1.0 - f) + f * static_cast<double> (k + 1) / 150.0;
        EXPECT_NEAR (reducer.getColumnValues()[bar], expected, 1.0e-6);
    }
}

TEST (WaveformReducer, AnEmptyOrNullPieceClearsTheBars)
{
    const std::vector<float> piece (44100, -0.5f);

    for (const auto* data : { static_cast<const float*> (nullptr), piece.data() })
    {
        WaveformReducer reducer;
        reducer.setSamples (piece.data(), piece.size());
        reducer.reduce (700);
        ASSERT_TRUE (reducer.hasData());
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (100, 0.5f));

        reducer.setSamples (data, 0);
        if (data == nullptr)
            reducer.setSamples (data, piece.size());

        reducer.reduce (700);
        EXPECT_FALSE (reducer.hasData());
        EXPECT_EQ (reducer.getSampleCount(), 0u);
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (100, 0.0f));
    }
}

TEST (WaveformReducer, TheStoreGrowsToExactlyThePieceAndNeverShrinks)
{
    const struct
    {
        size_t count, capacity;
    } steps[] = { { 1000, 4000 }, { 5000, 5000 }, { 3000, 5000 }, { 5001, 5001 }, { 0, 5001 } };

    WaveformReducer reducer;
    EXPECT_EQ (reducer.getSampleCapacity(), 4000u);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.count);
        const std::vector<float> piece (step.count, 0.25f);
        reducer.setSamples (piece.data(), piece.size());
        reducer.reduce (700);
        EXPECT_EQ (reducer.getSampleCount(), step.count);
        EXPECT_EQ (reducer.getSampleCapacity(), step.capacity);
        EXPECT_EQ (reducer.hasData(), step.count > 0);
    }
}

TEST (WaveformReducer, NarrowingKeepsTheBarBuffersAndWideningGrowsThem)
{
    const struct
    {
        int width;
        size_t bars, capacity;
    } steps[] = { { 700, 100, 200 }, { 2800, 400, 400 }, { 700, 100, 400 }, { 2100, 300, 400 }, { 3500, 500, 500 } };

    const std::vector<float> piece (48000, 0.5f);
    WaveformReducer reducer;
    reducer.setSamples (piece.data(), piece.size());

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.width);
        reducer.reduce (step.width);
        EXPECT_EQ (reducer.getColumnCount(), step.bars);
        EXPECT_EQ (reducer.getColumnCapacity(), step.capacity);
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (step.bars, 0.5f));
    }
}

TEST (WaveformReducer, TheLastStretchStaysInsideAPiecePastTwoToTheTwentyFour)
{
    // 16,777,112 samples on 1382 px: float positions past 2^24 put the last stretch's end one
    // sample beyond the piece. The store holds exactly the piece, so a read past it is caught by
    // the address sanitizer.
    constexpr size_t count = 16777112;
    std::vector<float> piece (count, 0.25f);
    piece.back() = -1.0f;

    WaveformReducer reducer;
    reducer.setSamples (piece.data(), piece.size());
    ASSERT_EQ (reducer.getSampleCapacity(), count);
    reducer.reduce (1382);

    ASSERT_EQ (reducer.getColumnCount(), 197u);
    const auto last = reducer.getColumnCount() - 1;
    const auto spc = static_cast<float> (count) / 197.0f;
    const auto unclampedEnd = static_cast<size_t> (std::floor (reducer.getColumnPositions()[last])) + static_cast<size_t> (spc);
    EXPECT_GT (unclampedEnd, count) << "the case no longer reaches past the piece";

    EXPECT_FLOAT_EQ (reducer.getColumnValues()[last], 1.0f);
    EXPECT_FLOAT_EQ (reducer.getColumnValues()[0], 0.25f);
}

} // namespace
} // namespace orlavo

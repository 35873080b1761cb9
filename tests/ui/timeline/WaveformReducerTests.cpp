/*
 * Tests WaveformReducer, which turns a piece of samples and a pixel width into bars, one per 7 px,
 * each holding the peak magnitude of its stretch. Below 2 samples per bar, it instead interpolates
 * magnitudes at each bar's position. reduce takes an optional contents number. applyChange takes a
 * TrackChange (contents before, contents after, and the sample spans touched). It recomputes only
 * the bars those spans meet when the earlier contents, width and length match what the bars show,
 * and all bars otherwise. Every partial result is compared with a fresh full reduce of the same
 * samples.
 */
#include "ui/timeline/WaveformReducer.h"

#include "engine/AudioFixtures.h"
#include "engine/PieceEdits.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orlavo
{
namespace
{

// Copies the columns into a vector, so that whole bar sets can be compared with one EXPECT_EQ.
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
        // Bars are width / 7, floored: 6 gives 0, 13 gives 1, 1382 gives 197. A negative width
        // gives none. hasData is true exactly when there is at least one bar.
        size_t bars;
    } cases[] = { { 0, 0 }, { 6, 0 }, { 7, 1 }, { 13, 1 }, { 700, 100 }, { 1382, 197 }, { -5, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        WaveformReducer reducer;
        reducer.reduce (c.width, piece.data(), piece.size());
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
    reducer.reduce (700, piece.data(), piece.size());

    ASSERT_EQ (reducer.getColumnCount(), 100u);
    // 441 samples per bar is at least 2, so the bars are peaks, not interpolated.
    EXPECT_FALSE (reducer.isInterpolated());

    for (size_t bar = 0; bar < 100; ++bar)
    {
        SCOPED_TRACE (bar);
        EXPECT_FLOAT_EQ (reducer.getColumnPositions()[bar], 441.0f * static_cast<float> (bar));
        // The bars hold magnitudes: a spike of -0.2 - 0.005·bar gives a positive bar.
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
    reducer.reduce (700, piece.data(), piece.size());

    ASSERT_EQ (reducer.getColumnCount(), 100u);
    EXPECT_TRUE (reducer.isInterpolated());

    for (size_t bar = 0; bar < 100; ++bar)
    {
        SCOPED_TRACE (bar);
        // Bar b reads position 1.5·b, blended linearly between samples k and k + 1. The expected
        // value uses magnitudes k/150, since the signs alternate. For example, bar 3 sits at 4.5,
        // so k = 4 and f = 0.5, giving (4 + 5) / 2 / 150 = 0.03.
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

    // Two ways to clear: a null pointer with a nonzero count, and real data with a count of zero.
    for (const auto* data : { static_cast<const float*> (nullptr), piece.data() })
    {
        WaveformReducer reducer;
        reducer.reduce (700, piece.data(), piece.size());
        ASSERT_TRUE (reducer.hasData());
        // Samples of -0.5 give bars of 0.5, as magnitudes.
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (100, 0.5f));

        reducer.reduce (700, data, data == nullptr ? piece.size() : 0);
        EXPECT_FALSE (reducer.hasData());
        EXPECT_EQ (reducer.getSampleCount(), 0u);
        // After clearing, there are still 100 columns, all zero, while hasData is false and the
        // sample count is 0.
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (100, 0.0f));
    }
}

TEST (WaveformReducer, ReadsThePieceWhereItLiesWithoutChangingIt)
{
    // The piece is the song's track, which the audio thread plays: the reducer only reads it.
    for (const auto count : { size_t { 44100 }, size_t { 150 } })
    {
        SCOPED_TRACE (count);
        std::vector<float> piece (count);
        for (size_t i = 0; i < count; ++i)
            piece[i] = -0.001f * static_cast<float> (i % 700);

        // A copy taken before reduce, to show that reduce writes nothing into the piece.
        const auto original = piece;
        WaveformReducer reducer;
        reducer.reduce (700, piece.data(), piece.size());
        EXPECT_TRUE (reducer.hasData());
        EXPECT_EQ (reducer.getSampleCount(), count);
        EXPECT_EQ (piece, original);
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

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.width);
        reducer.reduce (step.width, piece.data(), piece.size());
        EXPECT_EQ (reducer.getColumnCount(), step.bars);
        EXPECT_EQ (reducer.getColumnCapacity(), step.capacity);
        EXPECT_EQ (valuesOf (reducer), std::vector<float> (step.bars, 0.5f));
    }
}

TEST (WaveformReducer, TheLastStretchStaysInsideAPiecePastTwoToTheTwentyFour)
{
    // 16,777,112 samples on 1382 px: float positions past 2^24 put the last stretch's end one
    // sample beyond the piece. The piece is read where it lies, in a vector of exactly its length,
    // so a read past it is caught by the address sanitizer.
    constexpr size_t count = 16777112;
    std::vector<float> piece (count, 0.25f);
    // Only the very last sample is loud, so the last bar shows 1.0 only if its stretch reaches the
    // piece's final sample.
    piece.back() = -1.0f;

    WaveformReducer reducer;
    reducer.reduce (1382, piece.data(), piece.size());

    ASSERT_EQ (reducer.getColumnCount(), 197u);
    const auto last = reducer.getColumnCount() - 1;
    const auto spc = static_cast<float> (count) / 197.0f;
    // Recomputes the end the stretch would have without a clamp. The check that follows makes sure
    // this case still reaches past the piece.
    const auto unclampedEnd = static_cast<size_t> (std::floor (reducer.getColumnPositions()[last])) + static_cast<size_t> (spc);
    EXPECT_GT (unclampedEnd, count) << "the case no longer reaches past the piece";

    EXPECT_FLOAT_EQ (reducer.getColumnValues()[last], 1.0f);
    EXPECT_FLOAT_EQ (reducer.getColumnValues()[0], 0.25f);
}

TEST (WaveformReducer, AChangeRecomputesOnlyTheBarsItsSpansMeet)
{
    // 44,100 samples on 700 px: bars of 441 samples. The spans meet bars 2 and 3, and bar 68.
    std::vector<float> piece (44100, 0.1f);
    WaveformReducer reducer;
    // The bars are tagged as showing contents 7, which the change below names as its before.
    reducer.reduce (700, piece.data(), piece.size(), 7);

    std::fill (piece.begin() + 1000, piece.begin() + 1500, -0.6f);
    std::fill (piece.begin() + 30000, piece.begin() + 30010, 0.3f);
    // The span 1000 to 1500 meets bars 2 (882 to 1323) and 3 (1323 to 1764). The span 30000 to
    // 30010 meets bar 68 (29988 to 30429).
    reducer.applyChange (700, piece.data(), piece.size(), { 7, 8, { { 1000, 1500 }, { 30000, 30010 } } });

    WaveformReducer full;
    full.reduce (700, piece.data(), piece.size());
    EXPECT_EQ (valuesOf (reducer), valuesOf (full));
    EXPECT_EQ (reducer.getColumnsRecomputed(), 3u);
    EXPECT_EQ (reducer.getFirstChangedColumn(), 2u);
    // 69 is one past bar 68, the last bar recomputed.
    EXPECT_EQ (reducer.getLastChangedColumn(), 69u);
    EXPECT_EQ (reducer.getContents(), 8u);
}

TEST (WaveformReducer, AChangeThatDoesNotFollowTheBarsRecomputesThemAll)
{
    // The bars show the samples numbered 7 of a piece of 44,100 samples on 700 px; the render
    // then changes sample 5 (except where it is said to have changed nothing).
    const struct
    {
        const char* what;
        int width;
        size_t count;
        TrackChange change;
        size_t recomputed;
    } cases[] = {
        { "from the samples shown", 700, 44100, { 7, 8, { { 0, 10 } } }, 1 },
        { "to the samples shown", 700, 44100, { 6, 7, { { 0, 44100 } } }, 0 },
        { "from other samples", 700, 44100, { 5, 8, { { 0, 10 } } }, 100 },
        { "from unknown samples", 700, 44100, { 0, 8, { { 0, 44100 } } }, 100 },
        { "at another width", 1400, 44100, { 7, 8, { { 0, 10 } } }, 200 },
        { "of another length", 700, 40000, { 7, 8, { { 0, 10 } } }, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<float> piece (44100, 0.25f);
        WaveformReducer reducer;
        reducer.reduce (700, piece.data(), piece.size(), 7);

        // In the case that ends at contents 7, no sample changes, so recomputing nothing still
        // matches a full reduce.
        if (c.change.after != 7)
            piece[5] = -1.0f;

        reducer.applyChange (c.width, piece.data(), c.count, c.change);
        EXPECT_EQ (reducer.getColumnsRecomputed(), c.recomputed);
        // In every case, the contents become the change's after, whether or not bars were
        // recomputed.
        EXPECT_EQ (reducer.getContents(), c.change.after);

        WaveformReducer full;
        full.reduce (c.width, piece.data(), c.count);
        EXPECT_EQ (valuesOf (reducer), valuesOf (full));
    }
}

TEST (WaveformReducer, AfterEveryEditOfAPieceTheBarsAreThoseOfAFullReduction)
{
    // The engine's edits in a row, each rendered only where it changed the track; the bars follow
    // every render at two widths, and a preview rendered between them changes nothing.
    test::AudioFolder folder;
    test::TestCatalogue catalogue (folder);
    AudioKernel kernel;
    test::PieceEdits piece (kernel, catalogue.library);
    ASSERT_TRUE (piece.hasPhrase());

    // At 7000 px there are 1000 bars, so spans meet far fewer of them than at 1386.
    const int widths[] = { 1386, 7000 };
    WaveformReducer reducers[2];
    // Counts the updates, across both widths, that recomputed fewer bars than all of them.
    size_t partial = 0;

    const auto check = [&] (const char* what)
    {
        SCOPED_TRACE (what);
        const auto& track = kernel.getMainSong()->getTrack();
        const auto* samples = track.getChannel (0);
        const auto count = static_cast<size_t> (track.getLength());

        for (size_t i = 0; i < 2; ++i)
        {
            SCOPED_TRACE (widths[i]);
            // Each check passes the song's latest change, so the bars follow the renders one
            // change at a time.
            reducers[i].applyChange (widths[i], samples, count, kernel.getMainSong()->getLastChange());
            if (reducers[i].getColumnsRecomputed() < reducers[i].getColumnCount())
                ++partial;

            WaveformReducer full;
            full.reduce (widths[i], samples, count);
            ASSERT_TRUE (full.hasData());
            EXPECT_EQ (valuesOf (reducers[i]), valuesOf (full));
        }
    };

    check ("the first render");

    for (const auto& edit : piece.edits)
    {
        edit.apply();
        ASSERT_NE (kernel.getMainSong(), nullptr);
        check (edit.name);
    }

    // Some edits must have been applied partially; otherwise the test would only be checking full
    // reductions.
    EXPECT_GT (partial, 4u) << "the edits should recompute only some bars";

    auto climax = makeTimeMarker (climaxType, {});
    Score preview;
    kernel.createPreviewSong (catalogue.package(), 4.0, { *climax }, &preview);
    check ("a preview");
    // The preview leaves the main song's last change as it was, so no bar is recomputed at width
    // 1386.
    EXPECT_EQ (reducers[0].getColumnsRecomputed(), 0u);
}

} // namespace
} // namespace orlavo

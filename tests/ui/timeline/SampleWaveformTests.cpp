/*
 * Checks how SampleWaveform draws samples as white vertical bars. Each test sets a size and
 * samples, then reads the bar path from getBars or renders the component to an image. The tests
 * cover bar spacing and height range, clearing the samples, passing clicks through, and a width
 * too narrow for one bar.
 */
#include "support/ComponentTesting.h"
#include "ui/timeline/SampleWaveform.h"

#include <gtest/gtest.h>

#include <vector>

namespace orlavo
{
namespace
{

// Exact opaque white, with no tolerance.
bool isWhite (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() == 255 && c.getGreen() == 255 && c.getBlue() == 255;
}

// A constant −1 piece gives every bar the same full height, so all 100 bars run from the baseline
// at 84 up to 48. The path's bounds extend one pixel left of the first bar (−1) and reach 694.
TEST (SampleWaveformLook, DrawsOneWhiteBarEverySevenPixelsFromTheBaseline)
{
    // 700 × 100 with a full-scale piece: 100 bars at x 0, 7, ..., 693, from y 84 up to y 48.
    const std::vector<float> piece (44100, -1.0f);
    SampleWaveform waveform;
    waveform.setBounds (0, 0, 700, 100);
    waveform.setSamples (piece.data(), piece.size());

    EXPECT_EQ (waveform.getBars().getBounds(), (juce::Rectangle<float> { -1.0f, 48.0f, 695.0f, 36.0f }));

    const auto image = test::renderComponent (waveform);

    for (const auto x : { 0, 7, 350, 693 })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (isWhite (test::pixelAt (image, x, 70)));
        EXPECT_EQ (test::pixelAt (image, x, 90).getAlpha(), 0) << "below the baseline";
        EXPECT_EQ (test::pixelAt (image, x, 45).getAlpha(), 0) << "above the tallest bar";
        // x + 3 falls midway between two bars 7 apart.
        EXPECT_EQ (test::pixelAt (image, x + 3, 70).getAlpha(), 0) << "between bars";
    }

    // The next bar would sit at 700, outside the 700-wide component.
    EXPECT_EQ (test::pixelAt (image, 698, 70).getAlpha(), 0) << "no bar past 693";
}

// The component takes no clicks itself but lets its children take them. Passing null with zero
// samples after real data must clear the bars.
TEST (SampleWaveformLook, DrawsNothingWithoutSamplesAndTakesNoClicks)
{
    SampleWaveform waveform;
    waveform.setBounds (0, 0, 700, 100);
    bool takesClicks = true, childrenTakeClicks = false;
    waveform.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (childrenTakeClicks);

    const std::vector<float> piece (1000, 0.5f);
    waveform.setSamples (piece.data(), piece.size());
    waveform.setSamples (nullptr, 0);

    const auto image = test::renderComponent (waveform);
    for (int x = 0; x < 700; x += 7)
        ASSERT_EQ (test::pixelAt (image, x, 70).getAlpha(), 0) << x;
}

// At 6 pixels the width is less than one 7-pixel step, so the path stays empty.
TEST (SampleWaveformLook, NarrowerThanABarDrawsNoBars)
{
    const std::vector<float> piece (1000, 0.5f);
    SampleWaveform waveform;
    waveform.setBounds (0, 0, 6, 100);
    waveform.setSamples (piece.data(), piece.size());
    EXPECT_TRUE (waveform.getBars().isEmpty());
}

} // namespace
} // namespace orlavo

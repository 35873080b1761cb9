// The look-and-feels' shared pieces: time labels and drawables placed in an area.
#include "ui/lookandfeel/LookAndFeelDrawing.h"

#include "model/Palette.h"
#include "support/ComponentTesting.h"
#include "ui/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <limits>

namespace orlavo
{
namespace
{

TEST (TimeLabel, FormatsMinutesSecondsAndHundredths)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "00:00:00" },
        { 65.5, "01:05:50" },
        { 600.25, "10:00:25" },
        { 6000.0, "100:00:00" },
        { 59.999, "00:59:99" },
        { 1.0e12, "16666666666:40:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00:00" },
        { std::numeric_limits<double>::infinity(), "00:00:00" },
        { -1.0, "00:00:00" },
        { -0.5, "00:00:00" },
        { 1.0e300, "00:00:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (formatTimeLabel (c.seconds), c.text);
    }
}

juce::Image drawWithin (juce::Rectangle<float> area, juce::Drawable* drawable)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    drawDrawableWithin (g, area, drawable, 1.0f);
    return image;
}

TEST (DrawDrawableWithin, CentresAndShrinksButNeverEnlarges)
{
    // The 20 x 20 play icon stays 20 x 20 in a large area, centred: its white body lies around
    // the middle and nothing reaches the area's edges.
    auto play = getPlayIcon();
    const auto large = drawWithin ({ 0.0f, 0.0f, 100.0f, 100.0f }, play.get());
    EXPECT_EQ (test::pixelAt (large, 48, 50), textColour);
    EXPECT_EQ (test::pixelAt (large, 30, 50).getAlpha(), 0);
    EXPECT_EQ (test::pixelAt (large, 65, 50).getAlpha(), 0);

    // In a 10 x 10 area it is halved: nothing outside the area.
    const auto small = drawWithin ({ 10.0f, 10.0f, 10.0f, 10.0f }, play.get());
    EXPECT_EQ (test::pixelAt (small, 14, 15), textColour);
    EXPECT_EQ (test::pixelAt (small, 22, 15).getAlpha(), 0);
    EXPECT_EQ (test::pixelAt (small, 5, 15).getAlpha(), 0);
}

TEST (DrawDrawableWithin, NoDrawableDrawsNothing)
{
    const auto image = drawWithin ({ 0.0f, 0.0f, 100.0f, 100.0f }, nullptr);

    for (int y = 0; y < image.getHeight(); y += 5)
        for (int x = 0; x < image.getWidth(); x += 5)
            ASSERT_EQ (test::pixelAt (image, x, y).getAlpha(), 0);
}

} // namespace
} // namespace orlavo

// The committed PNGs in resources/ are what the generator draws, so regenerating them changes
// nothing and nobody edits them by hand.
#include "ResourceImages.h"

#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orlavo
{
namespace
{

juce::Image throughPng (const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
}

// The largest difference of one channel (alpha included) over all pixels.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = first.getPixelColour (x, y).getARGB();
            const auto q = second.getPixelColour (x, y).getARGB();

            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max (largest, std::abs (static_cast<int> ((p >> shift) & 0xff) - static_cast<int> ((q >> shift) & 0xff)));
        }
    }

    return largest;
}

TEST (ResourceImages, CommittedPngsAreWhatTheGeneratorDraws)
{
    const juce::File folder (ORLAVO_RESOURCES_DIR);
    ASSERT_FALSE (resourceImages().empty());

    for (const auto& resource : resourceImages())
    {
        SCOPED_TRACE (resource.fileName);
        const auto committed = juce::ImageFileFormat::loadFrom (folder.getChildFile (resource.fileName));
        ASSERT_TRUE (committed.isValid());
        ASSERT_EQ (committed.getWidth(), resource.width);
        ASSERT_EQ (committed.getHeight(), resource.height);

        const auto drawn = throughPng (drawResourceImage (resource.fileName));
        ASSERT_TRUE (drawn.isValid());
        // Rounding may differ between optimised and debug builds by a step at soft edges.
        EXPECT_LE (largestDifference (committed, drawn), 2);
    }

    EXPECT_FALSE (drawResourceImage ("missing.png").isValid());
}

} // namespace
} // namespace orlavo

// The embedded typefaces, images and icons decode, at their sizes and shapes, and the font
// styles come out as the editor expects.
#include "ui/lookandfeel/CloudButtonLookAndFeel.h"
#include "ui/resources/EmbeddedResources.h"

#include "model/Palette.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

// Indices 0–4 give Semi Bold at 56, 40, 24, 18 and 14, and 5–6 give Medium at 14 and 12. A
// negative index behaves like 0 and anything above 6 like 6.
TEST (CustomFont, EachIndexGivesItsTypefaceAndHeightAndOutOfRangeIndicesClamp)
{
    struct Case
    {
        int index;
        const char* style;
        float height;
    };

    const Case cases[] = {
        { 0, "Semi Bold", 56.0f },
        { 1, "Semi Bold", 40.0f },
        { 2, "Semi Bold", 24.0f },
        { 3, "Semi Bold", 18.0f },
        { 4, "Semi Bold", 14.0f },
        { 5, "Medium", 14.0f },
        { 6, "Medium", 12.0f },
        { -1, "Semi Bold", 56.0f },
        { 7, "Medium", 12.0f },
        { 1000, "Medium", 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto font = getCustomFont (c.index);
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_EQ (font.getTypefaceName(), "Inter Display");
        EXPECT_EQ (font.getTypefaceStyle(), juce::String (c.style));
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        // The glyphs come from the embedded data: a text has a width.
        EXPECT_GT (font.getStringWidthFloat ("Build Up"), c.height);
    }
}

// Each call returns its own font: changing one font's height affects no other. Fonts of the same
// style share one typeface pointer (0 and 4, 5 and 6), while the two styles differ.
TEST (CustomFont, CallsGiveIndependentFontsOverTypefacesParsedOnce)
{
    auto title = getCustomFont (2);
    const auto menu = getCustomFont (6);
    title.setHeight (99.0f);

    EXPECT_FLOAT_EQ (menu.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (getCustomFont (2).getHeight(), 24.0f);

    EXPECT_EQ (getCustomFont (0).getTypefacePtr(), getCustomFont (4).getTypefacePtr());
    EXPECT_EQ (getCustomFont (5).getTypefacePtr(), getCustomFont (6).getTypefacePtr());
    EXPECT_NE (getCustomFont (4).getTypefacePtr(), getCustomFont (5).getTypefacePtr());
}

TEST (EmbeddedResources, EveryEmbeddedResourceIsItsFileAsItIsNow)
{
    // An edited resource is embedded again when the build runs: the bytes match the file.
    const juce::File folder (ORLAVO_RESOURCES_DIR);
    // The count is fixed, so adding or removing a resource means updating this number.
    ASSERT_EQ (OrlavoResources::namedResourceListSize, 20);

    for (int i = 0; i < OrlavoResources::namedResourceListSize; ++i)
    {
        const auto* name = OrlavoResources::namedResourceList[i];
        SCOPED_TRACE (name);
        int size = 0;
        // The size comes back through the reference argument.
        const auto* data = OrlavoResources::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);

        juce::MemoryBlock onDisk;
        // The embedded name maps to its file name in the resources folder; matches compares both
        // the size and the bytes.
        ASSERT_TRUE (folder.getChildFile (OrlavoResources::getNamedResourceOriginalFilename (name)).loadFileAsData (onDisk));
        EXPECT_TRUE (onDisk.matches (data, static_cast<size_t> (size)));
    }
}

TEST (EmbeddedImages, EveryPngDecodesAtItsSize)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int height;
    };

    const Case cases[] = {
        { "background", OrlavoResources::background_png, OrlavoResources::background_pngSize, 1440, 900 },
        { "logo", OrlavoResources::orlavo_logo_white_png, OrlavoResources::orlavo_logo_white_pngSize, 1993, 1433 },
        { "title", OrlavoResources::title_png, OrlavoResources::title_pngSize, 1600, 200 },
        { "export", OrlavoResources::export_white_png, OrlavoResources::export_white_pngSize, 512, 512 },
        { "valid", OrlavoResources::valid_png, OrlavoResources::valid_pngSize, 80, 80 },
        { "search", OrlavoResources::search_png, OrlavoResources::search_pngSize, 80, 80 },
        { "close", OrlavoResources::close_png, OrlavoResources::close_pngSize, 80, 80 },
        { "reshuffle", OrlavoResources::reshuffle_png, OrlavoResources::reshuffle_pngSize, 40, 40 },
        { "theme", OrlavoResources::theme_png, OrlavoResources::theme_pngSize, 40, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every listed PNG must decode at the stated size and carry an alpha channel.
        const auto image = juce::ImageCache::getFromMemory (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());

        // The same resource gives the same decoded image, from the cache.
        EXPECT_EQ (juce::ImageCache::getFromMemory (c.data, c.size).getPixelData(), image.getPixelData());

        // A drawable from it (how buttons take the PNG icons) decodes too.
        EXPECT_NE (juce::Drawable::createFromImageData (c.data, static_cast<size_t> (c.size)), nullptr);
    }
}

// Part-type icons 0–4 must fit inside 32×32, while icon 5, index −1 and the blank SVG must be
// empty. The array is not const because the cases hold unique_ptrs.
TEST (EmbeddedIcons, VectorIconsHaveTheirGeometry)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<juce::Drawable> drawable;
        juce::Rectangle<float> within; // the bounds lie inside this
        bool empty;
    };

    const auto svg = [] (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    };

    Case cases[] = {
        { "pause", getPauseIcon(), { 2.0f, 2.0f, 16.0f, 16.0f }, false },
        { "start", getPartTypeIcon (0), { 0.0f, 0.0f, 32.0f, 32.0f }, false },
        { "build up", getPartTypeIcon (1), { 0.0f, 0.0f, 32.0f, 32.0f }, false },
        { "climax", getPartTypeIcon (2), { 0.0f, 0.0f, 32.0f, 32.0f }, false },
        { "build down", getPartTypeIcon (3), { 0.0f, 0.0f, 32.0f, 32.0f }, false },
        { "sonic logo", getPartTypeIcon (4), { 0.0f, 0.0f, 32.0f, 32.0f }, false },
        { "broken link", svg (OrlavoResources::broken_link_svg, OrlavoResources::broken_link_svgSize), { 0.0f, 0.0f, 40.0f, 41.0f }, false },
        { "silence", getPartTypeIcon (5), {}, true },
        { "no type", getPartTypeIcon (-1), {}, true },
        { "blank", svg (OrlavoResources::blank_svg, OrlavoResources::blank_svgSize), {}, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.drawable, nullptr);
        const auto bounds = c.drawable->getDrawableBounds();

        if (c.empty)
        {
            EXPECT_TRUE (bounds.isEmpty());
            continue;
        }

        EXPECT_FALSE (bounds.isEmpty());
        // A 0.01 margin absorbs floating-point error in the path bounds.
        EXPECT_TRUE (c.within.expanded (0.01f).contains (bounds)) << bounds.toString();
    }

    // The play and pause icons' exact extents, within 0.01.
    const auto play = getPlayIcon()->getDrawableBounds();
    EXPECT_NEAR (play.getX(), 3.0f, 0.01f);
    EXPECT_NEAR (play.getRight(), 17.58f, 0.01f);
    EXPECT_NEAR (play.getY(), 2.0f, 0.01f);
    EXPECT_NEAR (play.getBottom(), 18.0f, 0.01f);

    const auto pause = getPauseIcon()->getDrawableBounds();
    EXPECT_NEAR (pause.getX(), 2.0f, 0.01f);
    EXPECT_NEAR (pause.getRight(), 18.0f, 0.01f);
}

TEST (EmbeddedIcons, IconsDrawInTheirColours)
{
    // The play triangle is white at its middle and leaves the gap between pause bars empty;
    // a section icon has its white dot and its grey curve.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    {
        juce::Graphics g (image);
        getPlayIcon()->draw (g, 1.0f);
    }
    // Both icons are drawn unscaled into transparent 32×32 images. Pixel (19, 10) lies past the
    // play icon's right edge at 17.58.
    EXPECT_EQ (test::pixelAt (image, 8, 10), textColour);
    EXPECT_EQ (test::pixelAt (image, 19, 10).getAlpha(), 0);

    juce::Image start (juce::Image::ARGB, 32, 32, true);
    {
        juce::Graphics g (start);
        getPartTypeIcon (0)->draw (g, 1.0f);
    }
    // (9, 17) hits the white dot, (20, 17) the grey curve, and (20, 10) lies outside both.
    EXPECT_EQ (test::pixelAt (start, 9, 17), textColour);
    EXPECT_EQ (test::pixelAt (start, 20, 17), secondaryTextColour);
    EXPECT_EQ (test::pixelAt (start, 20, 10).getAlpha(), 0);
}

// Two separate look-and-feel instances return the same pixel data, so the tick is decoded once and
// shared. It is 80 wide, the size listed for the valid PNG above.
TEST (EmbeddedImages, CloudButtonLookAndFeelsShareOneDecodedTick)
{
    const CloudButtonLookAndFeel first;
    const CloudButtonLookAndFeel second;

    ASSERT_TRUE (first.getTickImage().isValid());
    EXPECT_EQ (first.getTickImage().getPixelData(), second.getTickImage().getPixelData());
    EXPECT_EQ (first.getTickImage().getWidth(), 80);
}

} // namespace
} // namespace orlavo

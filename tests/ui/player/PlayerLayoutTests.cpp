// The video player's layout numbers and the length of video it accepts, without a window.
#include "backend/BackendConfig.h"
#include "model/ProjectLimits.h"
#include "ui/player/PlayerLayout.h"
#include "ui/player/VideoPlayerComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlavo
{
namespace
{
using Box = juce::Rectangle<int>;

TEST (PlayerLayout, MediaSelectorGivesLabelsThirtyPercentAndButtonsTheRest)
{
    const struct
    {
        int width;
        MediaSelectorLayout expected;
    } cases[] = {
        // The player's own width: a = 292, b = 204, l = 88.
        { 324, { { 16, 16, 88, 40 }, { 104, 16, 204, 40 }, { 16, 72, 88, 40 }, { 104, 72, 204, 40 } } },
        // 0.7 × 101 is 70.7 in single precision: the button takes 70, the label the other 31.
        { 133, { { 16, 16, 31, 40 }, { 47, 16, 70, 40 }, { 16, 72, 31, 40 }, { 47, 72, 70, 40 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto layout = mediaSelectorLayout (c.width);
        EXPECT_EQ (layout.videoLabel, c.expected.videoLabel);
        EXPECT_EQ (layout.fileButton, c.expected.fileButton);
        EXPECT_EQ (layout.audioLabel, c.expected.audioLabel);
        EXPECT_EQ (layout.audioButton, c.expected.audioButton);
    }
}

TEST (PlayerLayout, PlaceholderCentresItsButtonWithIntegerHalving)
{
    EXPECT_EQ (placeholderButtonBounds (600, 400), (Box { 227, 180, 145, 40 }));
    EXPECT_EQ (placeholderButtonBounds (1068, 642), (Box { 461, 301, 145, 40 }));
    EXPECT_EQ (placeholderButtonBounds (146, 41), (Box { 0, 0, 145, 40 }));
}

TEST (PlayerLayout, PlaceholderIconSitsCentredAboveTheButtonNeverEnlarged)
{
    // The icon's content, 40 × 41 units, not at the origin.
    const juce::Rectangle<float> icon { 2.0f, 3.0f, 40.0f, 41.0f };

    const struct
    {
        const char* name;
        int width, height;
        juce::Rectangle<float> expected;
    } cases[] = {
        // The area (0, 0, 600, 277): natural size, centred.
        { "roomy", 600, 400, { 280.0f, 118.0f, 40.0f, 41.0f } },
        // The area (0, 0, 20, 77): half size by its width.
        { "narrow", 20, 200, { 0.0f, 28.25f, 20.0f, 20.5f } },
        // The area (0, 0, 600, 20): scaled by 20 / 41 to fit its height.
        { "low", 600, 143, { 300.0f - 400.0f / 41.0f, 0.0f, 800.0f / 41.0f, 20.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placement = placeholderIconPlacement (icon, c.width, c.height);
        ASSERT_TRUE (placement.has_value());
        const auto placed = icon.transformedBy (*placement);
        EXPECT_NEAR (placed.getX(), c.expected.getX(), 1.0e-3);
        EXPECT_NEAR (placed.getY(), c.expected.getY(), 1.0e-3);
        EXPECT_NEAR (placed.getWidth(), c.expected.getWidth(), 1.0e-3);
        EXPECT_NEAR (placed.getHeight(), c.expected.getHeight(), 1.0e-3);
    }

    // No room above the button (a scale of 0 or below would mirror the icon): nothing to draw.
    for (const auto& [width, height] : { std::pair { 600, 123 }, std::pair { 600, 40 }, std::pair { 0, 400 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        EXPECT_FALSE (placeholderIconPlacement (icon, width, height).has_value());
    }

    // An icon without an extent keeps its own placement.
    EXPECT_TRUE (placeholderIconPlacement ({}, 600, 400)->isIdentity());
}

TEST (PlayerLayout, PlayerChildrenAtFullSizeAndSmaller)
{
    const struct
    {
        int width, height;
        Box video, play, stop, transport;
    } cases[] = {
        { 1440, 900, { 356, 16, 1068, 642 }, { 883, 674, 62, 44 }, { 822, 682, 49, 35 }, { 0, 750, 1440, 150 } },
        // m = 356 + 627 / 2 = 669: 669 + 6 − 12.4 = 662.6, 669 − 49.6 − 6 − 12.4 = 601.0000 in single precision.
        { 999, 700, { 356, 16, 627, 442 }, { 662, 474, 62, 44 }, { 601, 482, 49, 35 }, { 0, 550, 999, 150 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto layout = videoPlayerLayout (c.width, c.height);
        EXPECT_EQ (layout.logo, (Box { 16, 16, 160, 48 }));
        EXPECT_EQ (layout.mediaSelector, (Box { 16, 80, 324, 128 }));
        EXPECT_EQ (layout.saveButton, (Box { 16, 224, 154, 40 }));
        EXPECT_EQ (layout.exportButton, (Box { 186, 224, 154, 40 }));
        EXPECT_EQ (layout.video, c.video);
        EXPECT_EQ (layout.playButton, c.play);
        EXPECT_EQ (layout.stopButton, c.stop);
        EXPECT_EQ (layout.transport, c.transport);
    }
}

// A slower device would fit a longer piece, but the player takes no video longer than the
// engine renders at 44,100 Hz, whatever the device's rate: the sections the editor makes over
// it stay within the project limits on any device.
TEST (VideoLength, OnlyFiniteLengthsWhosePieceFitsTheEngineAreScored)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double seconds, rate;
        bool scored;
    } cases[] = {
        { 0.0, 44100.0, true },
        { 4.0, 44100.0, true },
        { 13.5 * 3600.0, 44100.0, true },
        { 2147483647.0 / 44100.0, 44100.0, true },
        { 48696.0, 44100.0, false }, // 2147493600 samples
        { 2147483647.0 / 48000.0, 48000.0, true },
        { 44740.0, 48000.0, false },
        { 2147483647.0 / 96000.0, 96000.0, true },
        { 22370.0, 96000.0, false },
        { 2147483647.0 / 44100.0, 22050.0, true },
        { 48696.0, 22050.0, false }, // its piece would fit: 1,073,746,800 samples
        { 48696.0, 8000.0, false },
        { 100000.0, 8000.0, false },
        { 2147483647.0 / 44100.0, 1.0, true },
        { 2147483647.0 / 8000.0, 8000.0, false }, // 74.6 hours
        { 48696.0, 0.0, false }, // no rate: the longest video all the same
        { 48696.0, std::nan (""), false },
        { 9.2e12, 44100.0, false }, // what a damaged header can claim
        { infinity, 44100.0, false },
        { std::nan (""), 44100.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.seconds) + " s at " + juce::String (c.rate));
        EXPECT_EQ (isScorableVideoLength (c.seconds, c.rate), c.scored);
    }
}

TEST (VideoLength, TheCodecHintFollowsOnlyAnUnsupportedStream)
{
    const auto hinted = videoLoadFailureMessage ("Unsupported stream");
    EXPECT_TRUE (hinted.startsWith ("Unsupported stream\n\nYou may need to install the right codecs. You can find them at "));
    EXPECT_TRUE (hinted.endsWith (codecsPageUrl()));
    EXPECT_TRUE (codecsPageUrl().startsWith ("http"));

    for (const auto* error : { "The file doesn't exist", "Unsupported stream.", "unsupported stream", "" })
        EXPECT_EQ (videoLoadFailureMessage (error), juce::String (error));
}

} // namespace
} // namespace orlavo

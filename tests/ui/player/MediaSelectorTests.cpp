// The media selector and the video placeholder, painted and clicked without a display.
#include "model/AssetLibrary.h"
#include "model/Palette.h"
#include "model/SectionSettingsManager.h"
#include "support/ComponentTesting.h"
#include "ui/player/MediaSelector.h"
#include "ui/player/VideoPlaceholder.h"
#include "ui/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlavo
{
namespace
{
using test::pixelAt;
using test::renderComponent;
using test::TestMouse;

// videoFileName decodes the text after the last "/", or the whole text when there is none, with
// "+" read as a space. A name that comes out empty, such as a trailing "/" or "%00", gives the
// placeholder. Malformed escapes are kept as written, and so is any name whose bytes are not valid
// UTF-8.
TEST (VideoFileName, ShowsTheUnescapedLastPartOrThePlaceholder)
{
    const struct
    {
        const char* urlText;
        juce::String shown;
    } cases[] = {
        { "file:///C:/clips/My%20clip.mp4", "My clip.mp4" },
        { "", "[video_file]" },
        { "file:///clips/", "[video_file]" },
        { "My%20clip+2.mp4", "My clip 2.mp4" }, // no "/": whole, unescaped
        { "file:///clips/caf%C3%A9.mp4", juce::String::fromUTF8 (u8"caf\u00e9.mp4") },
        // Odd escapes stay as they are.
        { "file:///clips/100%.mp4", "100%.mp4" },
        { "file:///clips/a%zzb.mp4", "a%zzb.mp4" },
        { "file:///clips/end%4", "end%4" },
        // Escapes that are not UTF-8: the name is shown undecoded.
        { "file:///clips/%FF%FE.mp4", "%FF%FE.mp4" },
        { "file:///clips/half%C3.mp4", "half%C3.mp4" },
        { "file:///clips/%00", "[video_file]" },
    };

    for (const auto& c : cases)
    {
        // On a failure, the URL text of the failing row is printed.
        SCOPED_TRACE (c.urlText);
        EXPECT_EQ (videoFileName (c.urlText, "[video_file]"), c.shown);
    }
}

// The project's video URL as the file chooser makes it, read back by the panel.
class MediaSelectorTest : public testing::Test,
                          public MediaSelectorDelegate
{
protected:
    // The two delegate callbacks append "video" or "audio" to clicks in the order they arrive, so
    // the test can check both which button asked and how often.
    void videoTabClicked() override { clicks.push_back ("video"); }
    void audioTabClicked() override { clicks.push_back ("audio"); }

    std::vector<std::string> clicks;
    AssetLibrary library;
    // Members are built in declaration order: the library first, then the manager that holds its
    // address, then the selector that holds the manager.
    SectionSettingsManager manager { &library };
    MediaSelector selector { this, &manager };
};

// juce::URL (File) escapes '+', ' ' and '%' on the way in. Reading the name back must undo exactly
// that escaping, so here '+' stays '+' rather than turning into a space as it does for raw URL
// text.
TEST_F (MediaSelectorTest, AFileNameWithEscapableCharactersComesBackWhole)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("a+b c%.mp4");
    manager.setVideoUrl (juce::URL (file));
    EXPECT_EQ (selector.getVideoFileName(), "a+b c%.mp4");
}

TEST_F (MediaSelectorTest, RowsAtWidth324WithTheirTexts)
{
    // At width 324, labels take 88 pixels from x 16 and buttons take 204 from x 104. The rows sit
    // at y 16 and 72, each 40 high.
    selector.setSize (324, 128);

    EXPECT_EQ (selector.getVideoLabel().getBounds(), (juce::Rectangle<int> { 16, 16, 88, 40 }));
    EXPECT_EQ (selector.getFileButton().getBounds(), (juce::Rectangle<int> { 104, 16, 204, 40 }));
    EXPECT_EQ (selector.getAudioLabel().getBounds(), (juce::Rectangle<int> { 16, 72, 88, 40 }));
    EXPECT_EQ (selector.getAudioButton().getBounds(), (juce::Rectangle<int> { 104, 72, 204, 40 }));

    EXPECT_EQ (selector.getVideoLabel().getText(), "Video");
    EXPECT_EQ (selector.getAudioLabel().getText(), "Audio");
    EXPECT_EQ (selector.getVideoLabel().findColour (juce::Label::textColourId), secondaryTextColour);
    // With no video URL set, the file button shows the placeholder text.
    EXPECT_EQ (selector.getFileButton().getButtonText(), "[video_file]");
    EXPECT_EQ (selector.getAudioButton().getButtonText(), "Change");

    // The package name replaces "Change" on the audio button, and its UTF-8 text comes through
    // intact.
    selector.setPackageName (u8"Caf\u00e9 Noir");
    EXPECT_EQ (selector.getAudioButton().getButtonText(), juce::String::fromUTF8 (u8"Caf\u00e9 Noir"));
}

TEST_F (MediaSelectorTest, TheFileNameFollowsTheProjectWhenThePanelPaints)
{
    selector.setSize (324, 128);
    manager.setVideoUrl (juce::URL ("file:///clips/My%20clip.mp4"));
    EXPECT_EQ (selector.getFileButton().getButtonText(), "[video_file]"); // not before a paint

    // Painting is the step that reads the project's URL into the button text.
    const auto image = renderComponent (selector);
    EXPECT_EQ (selector.getFileButton().getButtonText(), "My clip.mp4");

    // A one-pixel rim in the control colour around the dark panel.
    EXPECT_EQ (pixelAt (image, 0, 64), controlColour);
    // (0, 64) is the middle of the left edge and (162, 0) the middle of the top edge, both on the
    // one-pixel rim.
    EXPECT_EQ (pixelAt (image, 162, 0), controlColour);
    // x 8 lies inside the rim but left of the labels at x 16, so only the panel background shows
    // there.
    EXPECT_EQ (pixelAt (image, 8, 64), transportBackgroundColour);
    EXPECT_EQ (pixelAt (image, 162, 64), transportBackgroundColour);
    // The buttons are drawn by their own look: their rim at the button's edge.
    EXPECT_EQ (pixelAt (image, 104, 36), controlColour);
}

TEST_F (MediaSelectorTest, EachButtonAsksForItsOwnChange)
{
    selector.setSize (324, 128);
    TestMouse mouse (selector);
    mouse.click (selector.getFileButton().getBounds().getCentre().toFloat());
    mouse.advanceClock (1000);
    mouse.click (selector.getAudioButton().getBounds().getCentre().toFloat());
    mouse.advanceClock (1000);
    mouse.click (selector.getVideoLabel().getBounds().getCentre().toFloat());

    // The click on the video label asks for nothing, so only the two button clicks are recorded.
    EXPECT_EQ (clicks, (std::vector<std::string> { "video", "audio" }));

    // Without a listener nothing is asked.
    MediaSelector orphan (nullptr, nullptr);
    orphan.setSize (324, 128);
    EXPECT_EQ (orphan.getVideoFileName(), "[video_file]");
    TestMouse orphanMouse (orphan);
    orphanMouse.click (orphan.getFileButton().getBounds().getCentre().toFloat());
}

// Counts the pixels exactly equal to colour over the whole image. A result of 0 shows the icon was
// not drawn at all.
int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixelAt (image, x, y) == colour)
                ++count;

    return count;
}

TEST (VideoPlaceholder, ARoundedPanelWithTheIconAboveACentredButton)
{
    VideoPlaceholder placeholder;
    placeholder.setSize (600, 400);
    // (600 − 145) / 2 = 227 in integer halving, and (400 − 40) / 2 = 180.
    EXPECT_EQ (placeholder.getImportButton().getBounds(), (juce::Rectangle<int> { 227, 180, 145, 40 }));
    EXPECT_EQ (placeholder.getImportButton().getButtonText(), "Import new video");
    EXPECT_TRUE (placeholder.getImportButton().isVisible());

    const auto image = renderComponent (placeholder);
    EXPECT_EQ (pixelAt (image, 300, 30), panelColour);
    // The top-left corner falls outside the rounded panel, so it stays fully transparent.
    EXPECT_EQ (pixelAt (image, 0, 0).getAlpha(), 0); // rounded corner

    // The icon, in the secondary text colour, at its natural size in the upper part.
    int top = image.getHeight(), bottom = -1, left = image.getWidth(), right = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixelAt (image, x, y) == secondaryTextColour)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
                left = std::min (left, x);
                right = std::max (right, x);
            }

    const auto icon = juce::Drawable::createFromImageData (OrlavoResources::broken_link_svg, OrlavoResources::broken_link_svgSize);
    ASSERT_NE (icon, nullptr);
    const auto content = icon->getDrawableBounds();

    ASSERT_GE (bottom, 0);
    EXPECT_NEAR ((left + right + 1) / 2.0, 300.0, 2.0);
    // The icon's vertical centre is expected at (400 − 3 × content height) / 2, within 2 pixels.
    EXPECT_NEAR ((top + bottom + 1) / 2.0, (400.0 - 3.0 * content.getHeight()) / 2.0, 2.0);
    // Width and height within 3 pixels of the drawable's own bounds show the icon is drawn
    // unscaled.
    EXPECT_NEAR (right - left + 1, content.getWidth(), 3.0);
    EXPECT_NEAR (bottom - top + 1, content.getHeight(), 3.0);

    // Too low to leave room above the button: the panel without an icon.
    placeholder.setSize (600, static_cast<int> (3.0f * content.getHeight()) - 1);
    EXPECT_EQ (countPixels (renderComponent (placeholder), secondaryTextColour), 0);
}

} // namespace
} // namespace orlavo

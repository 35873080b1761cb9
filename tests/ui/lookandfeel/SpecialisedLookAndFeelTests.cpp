// The single controls' own looks, checked by pixel reads on images painted with no display.
#include "Painting.h"

#include "model/Palette.h"
#include "ui/lookandfeel/CloudButtonLookAndFeel.h"
#include "ui/lookandfeel/MediaButtonLookAndFeel.h"
#include "ui/lookandfeel/MenuBarLookAndFeel.h"
#include "ui/lookandfeel/PlayButtonLookAndFeel.h"
#include "ui/lookandfeel/PresetComboBoxLookAndFeel.h"
#include "ui/lookandfeel/SearchBarLookAndFeel.h"
#include "ui/lookandfeel/StopButtonLookAndFeel.h"
#include "ui/lookandfeel/TimelineSliderLookAndFeel.h"
#include "ui/resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace orlavo
{
namespace
{

using test::containsColour;
using test::largestAlpha;
using test::leftmostPixelOf;
using test::paintImage;
using test::pixelAt;
using test::pixelNear;

// Every item gets the same ID of 5; only its text and enabled flag change between the tests that
// use it.
juce::PopupMenu::Item menuItem (const juce::String& text, bool enabled = true)
{
    juce::PopupMenu::Item item (text);
    item.itemID = 5;
    item.isEnabled = enabled;
    return item;
}

// The row fills the whole 200-pixel-wide transparent image, so pixel coordinates in the tests are
// the row's own. The default height of 30 is the item height checked below, and the options are
// left empty.
juce::Image paintMenuRow (MenuBarLookAndFeel& look, const juce::PopupMenu::Item& item, bool highlighted, int height = 30)
{
    return paintImage (200, height, [&] (juce::Graphics& g)
                       {
                           look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, height }, highlighted, item, {});
                       });
}

TEST (MenuBarLook, MenusHave200By30ItemsAnd6PixelSeparators)
{
    MenuBarLookAndFeel look;

    const struct
    {
        bool separator;
        int height;
    } cases[] = { { false, 30 }, { true, 6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.separator));
        int width = 0;
        int height = 0;
        // The standard height of 20 is passed in, yet the expected heights are 30 and 6, so the
        // look's own sizes win over it; the width is 200 for an item and a separator alike.
        look.getIdealPopupMenuItemSize ("Save As...", c.separator, 20, width, height);
        EXPECT_EQ (width, 200);
        EXPECT_EQ (height, c.height);
    }

    const auto background = paintImage (200, 120, [&] (juce::Graphics& g)
                                        {
                                            look.drawPopupMenuBackground (g, 200, 120);
                                        });
    EXPECT_TRUE (pixelNear (background, 100, 60, juce::Colour (0xf2262945), 2));
    // The background is the control colour at alpha 0xf2; the tolerance of 2 absorbs the rounding
    // that premultiplied alpha brings to a semi-transparent pixel.
    EXPECT_TRUE (pixelNear (background, 100, 60, controlColour.withAlpha (juce::uint8 { 0xf2 }), 2));
    // Row 1 at mid-width is still transparent, so the background does not reach the image's top
    // edge.
    EXPECT_EQ (pixelAt (background, 100, 1).getAlpha(), 0);

    // A separator is a one-pixel line across the middle of its 6 pixels.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    const auto line = paintMenuRow (look, separator, true, 6);
    // Antialiasing may split the one-pixel line over rows 2 and 3, so their alphas are summed.
    // Rows 0 and 5 must stay empty, and the empty pixel at x = 3 shows that the line stops short
    // of the left edge.
    EXPECT_GT (pixelAt (line, 100, 2).getAlpha() + pixelAt (line, 100, 3).getAlpha(), 200);
    EXPECT_EQ (pixelAt (line, 100, 0).getAlpha(), 0);
    EXPECT_EQ (pixelAt (line, 100, 5).getAlpha(), 0);
    EXPECT_EQ (pixelAt (line, 3, 3).getAlpha(), 0);
}

// Highlighting fills the row with the accent only when the item is enabled; a disabled item keeps
// a transparent background even when highlighted, and its text uses the secondary colour.
TEST (MenuBarLook, HighlightsOnlyEnabledItemsAndGreysDisabledOnes)
{
    MenuBarLookAndFeel look;

    const struct
    {
        const char* name;
        bool enabled, highlighted;
        juce::Colour background, text;
    } cases[] = {
        { "enabled", true, false, transparentBlackColour, textColour },
        { "enabled, highlighted", true, true, accentColour, textColour },
        { "disabled", false, false, transparentBlackColour, secondaryTextColour },
        { "disabled, highlighted", false, true, transparentBlackColour, secondaryTextColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintMenuRow (look, menuItem ("Save", c.enabled), c.highlighted);
        // x = 190 lies near the right end of the row, away from the text, so it samples only the
        // background.
        EXPECT_TRUE (pixelNear (image, 190, 15, c.background));
        EXPECT_TRUE (containsColour (image, { 0, 0, 200, 30 }, c.text));
        // Whatever the state, the text starts 9 to 12 pixels in from the left.
        const auto textStart = leftmostPixelOf (image, { 0, 0, 200, 30 }, c.text);
        EXPECT_GE (textStart, 9);
        EXPECT_LE (textStart, 12);
    }

    // An item with a sub-menu gets a chevron at its right end.
    auto recent = menuItem ("Open Recent");
    // An empty sub-menu is enough to mark the item as having one; the two checks below paint the
    // same text with and without it and look at the box x 180..192, y 8..22.
    recent.subMenu = std::make_unique<juce::PopupMenu>();
    EXPECT_TRUE (containsColour (paintMenuRow (look, recent, false), { 180, 8, 12, 14 }, textColour));
    EXPECT_FALSE (containsColour (paintMenuRow (look, menuItem ("Open Recent"), false), { 180, 8, 12, 14 }, textColour));
}

TEST (MediaButtonLook, BackgroundFollowsTheState)
{
    MediaButtonLookAndFeel look;
    // The button is needed only as an argument to the drawing call; its text plays no part in the
    // background checks.
    juce::TextButton button ("clip.mp4");
    button.setSize (200, 40);

    const struct
    {
        bool highlighted, down;
        juce::Colour inner;
    } cases[] = {
        { false, false, backgroundDarkColour },
        { true, false, panelColour },
        { false, true, panelColour.darker (0.1f) },
        { true, true, panelColour.darker (0.1f) },
    };

    for (const auto& c : cases)
    {
        // The trace joins the two flags, so "10" means highlighted and not down.
        SCOPED_TRACE (juce::String (static_cast<int> (c.highlighted)) + juce::String (static_cast<int> (c.down)));
        const auto image = paintImage (200, 40, [&] (juce::Graphics& g)
                                       {
                                           look.drawButtonBackground (g, button, accentColour, c.highlighted, c.down);
                                       });
        // The top row at mid-width is the control-coloured rim in every state, while the inside at
        // y = 20 follows the state; pressing wins over highlighting.
        EXPECT_TRUE (pixelNear (image, 100, 0, controlColour));
        EXPECT_TRUE (pixelNear (image, 100, 20, c.inner));
        // The chevron at the right end (x 183..189, y 14..26) is drawn in every state.
        EXPECT_TRUE (containsColour (image, { 183, 14, 6, 12 }, secondaryTextColour)); // the chevron
    }
}

TEST (MediaButtonLook, LongTextIsCutNotSqueezed)
{
    MediaButtonLookAndFeel look;
    const juce::String name ("a_video_with_a_rather_long_file_name_from_the_camera.mp4");

    // Each call builds a fresh button of the given width and paints only its text.
    const auto paintText = [&] (int width)
    {
        juce::TextButton button (name);
        button.setSize (width, 40);
        return paintImage (width, 40, [&] (juce::Graphics& g)
                           {
                               look.drawButtonText (g, button, false, false);
                           });
    };

    // The start of the text looks the same in a narrow button as in one wide enough for all
    // of it: the glyphs keep their width and the end is cut.
    const auto narrow = paintText (160);
    const auto wide = paintText (700);
    // The text starts at the same column in both buttons, so it is not moved to make it fit.
    EXPECT_EQ (leftmostPixelOf (narrow, { 0, 0, 160, 40 }, textColour), leftmostPixelOf (wide, { 0, 0, 700, 40 }, textColour));

    // The first 60 columns match pixel for pixel, so the glyphs keep their width. The check after
    // the loop covers columns 128 to 160: a text area 160 - 2 - 48 = 110 pixels wide starting at x
    // = 17 ends at 127.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (pixelAt (narrow, x, y), pixelAt (wide, x, y)) << x << ", " << y;

    // Nothing is drawn past the text area (160 - 2 - 48 wide, from x = 17).
    EXPECT_EQ (largestAlpha (narrow, { 17 + 110 + 1, 0, 32, 40 }), 0);
}

// A 48 x 40 transport button painted as a component, with its look-and-feel attached for the
// paint only. (The framework asks drawDrawableButton only of buttons whose style does not draw
// a button background.)
juce::Image paintButton (juce::LookAndFeel& look, juce::Button& button)
{
    // The look is attached only for this render and detached again, so the button is left as it
    // was for the next paint or click.
    button.setLookAndFeel (&look);
    auto image = test::renderComponent (button);
    button.setLookAndFeel (nullptr);
    return image;
}

TEST (PlayButtonLook, ShowsPauseOnlyOnceTheOwnerSaysItPlays)
{
    PlayButtonLookAndFeel look;
    juce::DrawableButton button ("Play", juce::DrawableButton::ImageFitted);
    button.setSize (48, 40);

    // The icon's middle column: inside the play triangle, between the pause bars.
    const auto showsPlay = [&]
    {
        // (24, 20) is the centre of the 48 x 40 button.
        return pixelAt (paintButton (look, button), 24, 20) == textColour;
    };

    EXPECT_FALSE (look.isPlaying);
    EXPECT_TRUE (showsPlay());

    // A click through the look leaves isPlaying false: the look never changes the flag itself, and
    // only setting it from outside switches the icon.
    button.setLookAndFeel (&look);
    {
        // The mouse lives in its own scope, so it is gone before the look is detached.
        test::TestMouse mouse (button);
        mouse.click ({ 24.0f, 20.0f });
    }
    button.setLookAndFeel (nullptr);
    EXPECT_FALSE (look.isPlaying);
    EXPECT_TRUE (showsPlay());

    // With the flag set, the centre is no longer the text colour, yet the 20 x 20 box from (14,
    // 10) still holds text-coloured pixels: the pause bars.
    look.isPlaying = true;
    EXPECT_FALSE (showsPlay());
    EXPECT_TRUE (containsColour (paintButton (look, button), { 14, 10, 20, 20 }, textColour)); // the bars
}

TEST (TransportButtonLooks, BackgroundFollowsTheStateAndStopShowsASquare)
{
    PlayButtonLookAndFeel play;
    StopButtonLookAndFeel stop;
    juce::DrawableButton button ("Stop", juce::DrawableButton::ImageOnButtonBackground);
    button.setSize (48, 40);

    const struct
    {
        bool highlighted, down;
        juce::Colour inner;
    } cases[] = {
        { false, false, panelColour },
        { true, false, controlColour },
        { false, true, controlDarkColour },
        { true, true, controlDarkColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.highlighted)) + juce::String (static_cast<int> (c.down)));

        // Both looks are called through the same base-class pointer, so the identical call must
        // give the same rim and background for each.
        for (auto* look : { static_cast<juce::LookAndFeel_V4*> (&play), static_cast<juce::LookAndFeel_V4*> (&stop) })
        {
            const auto image = paintImage (48, 40, [&] (juce::Graphics& g)
                                           {
                                               look->drawDrawableButton (g, button, c.highlighted, c.down);
                                           });
            EXPECT_TRUE (pixelNear (image, 24, 0, controlColour));
            // (5, 20) lies inside the rim but left of any icon, so it samples the background.
            EXPECT_TRUE (pixelNear (image, 5, 20, c.inner));
        }

        const auto image = paintImage (48, 40, [&] (juce::Graphics& g)
                                       {
                                           stop.drawDrawableButton (g, button, c.highlighted, c.down);
                                       });
        // The stop square covers the centre and (19, 15), while (16, 20), three pixels further
        // left, shows the background; the square's left edge therefore lies at x 17..19.
        EXPECT_TRUE (pixelNear (image, 24, 20, textColour));
        EXPECT_TRUE (pixelNear (image, 19, 15, textColour));
        EXPECT_TRUE (pixelNear (image, 16, 20, c.inner));
    }
}

TEST (PresetComboBoxLook, ShowsTheSelectedTypesIconButNoneForSilenceOrNothing)
{
    PresetComboBoxLookAndFeel look;
    juce::ComboBox box;
    // The item IDs start at 1; index 5 is "Silence", and index -1 in the cases below means nothing
    // is selected.
    box.addItemList ({ "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" }, 1);

    const struct
    {
        int index;
        int height;
        bool icon;
    } cases[] = {
        { 0, 40, true },
        { 1, 40, true },
        { 2, 40, true },
        { 3, 40, true },
        { 4, 40, true },
        { 5, 40, false },
        { -1, 40, false },
        { 2, 20, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " in " + juce::String (c.height));
        box.setSize (220, c.height);
        // The selection changes without a notification, so only the next paint shows it.
        box.setSelectedItemIndex (c.index, juce::dontSendNotification);
        const auto image = paintImage (220, c.height, [&] (juce::Graphics& g)
                                       {
                                           look.drawComboBox (g, 220, c.height, false, 0, 0, 220, c.height, box);
                                       });

        // The icon's square (6, 6, h - 12, h - 12) shows the box's dark inside unless an icon is drawn.
        bool drawn = false;

        // For a 40-pixel box the square is 28 x 28 from (6, 6); for the 20-pixel case it shrinks
        // to 8 x 8, and a single pixel that is not the dark inside counts as an icon.
        for (int y = 6; y < c.height - 6; ++y)
            for (int x = 6; x < c.height - 6; ++x)
                drawn = drawn || pixelAt (image, x, y) != backgroundDarkColour;

        EXPECT_EQ (drawn, c.icon);

        // The text is searched right of the first h columns and must start 1 to 4 pixels past h,
        // e.g. at x 41..44 for a 40-pixel box. The check is skipped when nothing is selected,
        // because then no text is drawn.
        const auto textStart = leftmostPixelOf (image, juce::Rectangle<int> (0, 0, 220, c.height).withTrimmedLeft (c.height), textColour);
        EXPECT_TRUE (c.index < 0 || (textStart >= c.height + 1 && textStart <= c.height + 4)) << textStart;
    }
}

TEST (PresetComboBoxLook, ABoxTooLowForTheIconDrawsNone)
{
    // Without room the icon would be drawn at its own 32-pixel size over the box.
    PresetComboBoxLookAndFeel look;
    juce::ComboBox box;
    box.addItemList ({ "Start", "Build Up", "Climax" }, 1);
    box.setSelectedItemIndex (2, juce::dontSendNotification);

    // For each of these heights the icon's square, h - 12 wide, is empty or negative.
    for (const auto height : { 12, 6, 0 })
    {
        SCOPED_TRACE (height);
        box.setSize (220, height);
        // The image is 40 pixels high whatever the box's height, so anything drawn below the box
        // shows up in it.
        const auto image = paintImage (220, 40, [&] (juce::Graphics& g)
                                       {
                                           look.drawComboBox (g, 220, height, false, 0, 0, 220, height, box);
                                       });
        // No pixel of the secondary text colour appears in the first 150 columns.
        EXPECT_FALSE (containsColour (image, { 0, 0, 150, 40 }, secondaryTextColour));
        // Below the box and within its first h + 1 columns, nothing at all is drawn; for h = 0
        // that is all 40 rows of column 0.
        EXPECT_EQ (largestAlpha (image, { 0, height, height + 1, 40 - height }), 0);
    }
}

// A cloud button's text and tick, painted by the look-and-feel into an image wider than the
// button (the tick may lie outside a button too narrow for its text).
juce::Image paintCloudText (CloudButtonLookAndFeel& look, juce::TextButton& button, bool highlighted, int imageWidth)
{
    // The image takes the button's height, and its width is chosen by the caller.
    return paintImage (imageWidth, button.getHeight(), [&] (juce::Graphics& g)
                       {
                           look.drawButtonText (g, button, highlighted, false);
                       });
}

TEST (CloudButtonLook, TextIsDimUnlessOnOrUnderTheMouse)
{
    CloudButtonLookAndFeel look;
    juce::TextButton button ("Neon Drive");
    button.setSize (200, 40);

    // Even highlighted and pressed, the background draws nothing at all.
    const auto background = paintImage (200, 40, [&] (juce::Graphics& g)
                                        {
                                            look.drawButtonBackground (g, button, accentColour, true, true);
                                        });
    EXPECT_EQ (largestAlpha (background, { 0, 0, 200, 40 }), 0);
    // The font is 14 pixels high although the button is 40 high.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 14.0f);

    // Off and not under the mouse, the text peaks at alpha 0xb2; highlighted, it reaches full
    // opacity.
    EXPECT_EQ (largestAlpha (paintCloudText (look, button, false, 200), { 0, 0, 200, 40 }), 0xb2);
    EXPECT_EQ (largestAlpha (paintCloudText (look, button, true, 200), { 0, 0, 200, 40 }), 255);
}

TEST (CloudButtonLook, TickFollowsTheTextOfASelectedButtonEvenWithoutRoomForText)
{
    CloudButtonLookAndFeel look;
    const juce::String name ("Neon Drive");
    // The string's width in this font, truncated to whole pixels, places the expected tick.
    const auto font = getCustomFont (5);
    const auto textPixels = static_cast<int> (font.getStringWidthFloat (name));

    const struct
    {
        const char* name;
        int width;
        int indent; // the framework's side indent for that width at 40 pixels high
    } cases[] = {
        { "room for the text", 200, 8 },
        { "no room for the text", 4, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button (name);
        button.setSize (c.width, 40);
        button.setToggleState (true, juce::dontSendNotification);

        const auto textWidth = c.width - 2 * c.indent;
        // The tick sits 8 pixels past the end of the centred text: (textWidth - textPixels) / 2 +
        // indent + textPixels + 8. For width 200 and indent 8 that gives 108 + textPixels / 2. For
        // width 4 and indent 3, textWidth is -2 and the tick lands at 10 + textPixels / 2, outside
        // the 4-pixel button, which is why the image is 300 wide.
        const auto tickX = static_cast<int> (static_cast<float> (textWidth - textPixels) * 0.5f + static_cast<float> (c.indent + textPixels + 8));
        const auto image = paintCloudText (look, button, false, 300);

        // The tick lies within the 20 x 20 box from (tickX, 10), and nothing is drawn more than 21
        // pixels past tickX.
        EXPECT_TRUE (containsColour (image, { tickX, 10, 20, 20 }, textColour)) << tickX;
        EXPECT_EQ (largestAlpha (image, { tickX + 21, 0, 300 - tickX - 21, 40 }), 0);

        // Off, the same button shows no tick.
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (largestAlpha (paintCloudText (look, button, false, 300), { tickX, 10, 20, 20 }), 0);
    }
}

TEST (TimelineSliderLook, DrawsOnlyTheTimeLabels)
{
    TimelineSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (600, 60);
    slider.setRange (0.0, 600.25);
    slider.setValue (65.5);

    const auto image = paintImage (600, 60, [&] (juce::Graphics& g)
                                   {
                                       // The thumb position is 60 on a 0..600 track, yet nothing
                                       // of a track or thumb is drawn.
                                       look.drawLinearSlider (g, 0, 0, 600, 60, 60.0f, 0.0f, 600.0f, juce::Slider::LinearHorizontal, slider);
                                   });

    // No track and no thumb; the labels sit 9 pixels higher than the plain slider's.
    EXPECT_EQ (largestAlpha (image, { 110, 0, 380, 60 }), 0);
    // The rows 25..35 near the left end, where the plain slider's label would sit, stay empty.
    EXPECT_EQ (largestAlpha (image, { 50, 25, 20, 10 }), 0);
    // The labels sit at both ends in rows 36..51, drawn in the secondary colour only; the primary
    // text colour appears nowhere.
    EXPECT_TRUE (containsColour (image, { 0, 36, 100, 15 }, secondaryTextColour));
    EXPECT_TRUE (containsColour (image, { 500, 36, 100, 15 }, secondaryTextColour));
    EXPECT_FALSE (containsColour (image, { 0, 0, 600, 60 }, textColour));

    const auto layout = look.getSliderLayout (slider);
    // The whole component is slider area, and no text box is laid out.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 600, 60));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

TEST (SearchBarLook, DarkPillWithRimAndMagnifier)
{
    SearchBarLookAndFeel look;
    juce::TextEditor editor;
    editor.setSize (260, 40);

    const auto image = paintImage (260, 40, [&] (juce::Graphics& g)
                                   {
                                       // Background and outline are painted in the order the
                                       // editor paints them.
                                       look.fillTextEditorBackground (g, 260, 40, editor);
                                       look.drawTextEditorOutline (g, 260, 40, editor);
                                   });

    EXPECT_TRUE (pixelNear (image, 130, 20, backgroundDarkColour));
    EXPECT_TRUE (pixelNear (image, 130, 0, controlColour, 2));
    // The corner pixel is transparent, as the rounded pill ends leave it unpainted.
    EXPECT_EQ (pixelAt (image, 0, 0).getAlpha(), 0);
    // The magnifier fills the square a quarter of the height in from the left and top.
    EXPECT_TRUE (containsColour (image, { 10, 10, 20, 20 }, secondaryTextColour));
    EXPECT_FALSE (containsColour (image, { 40, 0, 220, 40 }, secondaryTextColour));
}

} // namespace
} // namespace orlavo

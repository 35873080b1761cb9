// The application's look, checked by pixel reads on images painted with no display. Expected
// colours come from the palette through the framework's own brighter/darker.
#include "Painting.h"

#include "model/Palette.h"
#include "ui/lookandfeel/CustomLookAndFeel.h"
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

// Fixture that gives every test its own CustomLookAndFeel. Most tests call its draw methods
// straight onto off-screen images; only the slider-press and call-out tests attach it to
// components, because those need live component state.
class CustomLook : public testing::Test
{
protected:
    // A new instance per TEST_F, so nothing one test does to the look reaches another.
    CustomLookAndFeel look;
};

TEST_F (CustomLook, MakesPopupMenuWindowsTransparent)
{
    // The popup window itself is transparent, so the colour seen in a menu comes from the rows,
    // whose fills and rounded corners PopupRowsRoundTheFirstAndLastItemsCorners checks.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), transparentBlackColour);
}

TEST_F (CustomLook, ButtonBackgroundFollowsTheStateNotTheButtonsColour)
{
    // Down wins over highlighted: both rows with down set expect the same darker colour, and
    // hovering alone brightens by only 0.04.
    const struct
    {
        bool highlighted, down;
        juce::Colour expected;
    } cases[] = {
        { false, false, controlColour },
        { true, false, controlColour.brighter (0.04f) },
        { false, true, controlColour.darker (0.1f) },
        { true, true, controlColour.darker (0.1f) },
    };

    juce::TextButton button ("Save");
    button.setSize (120, 40);

    for (const auto& c : cases)
    {
        // Labels each case with its two flags as digits, e.g. "10" for highlighted but not down.
        SCOPED_TRACE (juce::String (static_cast<int> (c.highlighted)) + juce::String (static_cast<int> (c.down)));
        const auto image = paintImage (120, 40, [&] (juce::Graphics& g)
                                       {
                                           // removeButtonColour is passed in as the button's
                                           // colour, yet every expected fill comes from
                                           // controlColour, which is the point of the test.
                                           look.drawButtonBackground (g, button, removeButtonColour, c.highlighted, c.down);
                                       });
        // (60, 20) is the centre of the 120 x 40 image, away from the rounded edges.
        EXPECT_TRUE (pixelNear (image, 60, 20, c.expected));
        EXPECT_EQ (pixelAt (image, 0, 0).getAlpha(), 0); // rounded corner
    }
}

TEST_F (CustomLook, ButtonTextIsWhiteAndHalfTransparentWhenDisabled)
{
    // The parent exists only so that disabling it can be checked further down, since a component
    // counts as disabled when its parent is.
    juce::Component parent;
    juce::TextButton button ("Save");
    parent.addAndMakeVisible (button);
    button.setSize (120, 40);

    // Repaints on every call, so each image reflects the button's enabled state at that moment.
    const auto text = [&]
    {
        return paintImage (120, 40, [&] (juce::Graphics& g)
                           {
                               look.drawButtonText (g, button, false, false);
                           });
    };

    const auto enabled = text();
    EXPECT_TRUE (containsColour (enabled, { 0, 0, 120, 40 }, textColour));

    button.setEnabled (false);
    // A largest alpha of 128 over the whole image means no glyph pixel is opaque: the text is
    // drawn at half opacity.
    EXPECT_EQ (largestAlpha (text(), { 0, 0, 120, 40 }), 128);

    // A disabled parent disables the button too.
    button.setEnabled (true);
    parent.setEnabled (false);
    EXPECT_EQ (largestAlpha (text(), { 0, 0, 120, 40 }), 128);
}

TEST_F (CustomLook, ToggleSwitchKnobTrackAndText)
{
    // The knob sits at x 10 when off and x 22 when on, and the track pixel is taken on the other
    // side. The off track is transparent, the on track is the accent, and the disabled track is
    // the accent at half alpha.
    const struct
    {
        const char* name;
        int height;
        bool on, enabled;
        juce::Point<int> knob; // a pixel inside the knob
        juce::Point<int> track; // a pixel of the track beside the knob
        juce::Colour trackColour;
    } cases[] = {
        { "off", 20, false, true, { 10, 10 }, { 24, 10 }, transparentBlackColour },
        { "on", 20, true, true, { 22, 10 }, { 6, 10 }, accentColour },
        { "off, taller", 30, false, true, { 10, 15 }, { 24, 15 }, transparentBlackColour },
        { "on, taller", 30, true, true, { 22, 15 }, { 6, 15 }, accentColour },
        { "on, too short: the switch sticks out above", 10, true, true, { 22, 5 }, { 6, 5 }, accentColour },
        { "on, disabled", 20, true, false, { 22, 10 }, { 6, 10 }, accentColour.withAlpha (juce::uint8 { 128 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built inside the loop, so each case starts from a fresh toggle with its own height and
        // state.
        juce::ToggleButton toggle ("Add Brand Melody");
        toggle.setSize (200, c.height);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        toggle.setEnabled (c.enabled);

        const auto image = paintImage (200, c.height, [&] (juce::Graphics& g)
                                       {
                                           // Both highlight flags are passed as true in every
                                           // case, so the table varies only on/off, height and
                                           // enabled.
                                           look.drawToggleButton (g, toggle, true, true);
                                       });
        const auto knob = pixelAt (image, c.knob.x, c.knob.y);

        if (c.enabled)
        {
            // An enabled knob is plain text colour, with no blending.
            EXPECT_EQ (knob, textColour);
        }
        else
        {
            // Half white over the half-transparent track.
            EXPECT_GT (knob.getRed(), 150);
            // The disabled knob blends half-white with the half-transparent track. It is tested
            // only as bright and not fully opaque, rather than as an exact colour.
            EXPECT_LT (knob.getAlpha(), 255);
        }

        // A tolerance of 2 absorbs rounding at the track's edge.
        EXPECT_TRUE (pixelNear (image, c.track.x, c.track.y, c.trackColour, 2));

        // The text starts 40 pixels in, right of the switch.
        const auto textStart = leftmostPixelOf (image, { 33, 0, 167, c.height }, c.enabled ? textColour : juce::Colour());

        // The search box starts at x 33 to skip the switch. Text may start 40 to 43 pixels in,
        // which leaves room for the first glyph's side bearing. The disabled case is searched for
        // with an empty colour, and its result is not checked.
        if (c.enabled)
        {
            EXPECT_GE (textStart, 40);
            EXPECT_LE (textStart, 43);
        }
    }
}

// A 160 x 40 drawable button painted by the look-and-feel alone (its image child not drawn).
juce::Image paintDrawableButton (CustomLookAndFeel& look, juce::DrawableButton& button, bool highlighted, bool down)
{
    // The image matches the button's size, so pixel coordinates in the tests are button
    // coordinates.
    return paintImage (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
                       {
                           look.drawDrawableButton (g, button, highlighted, down);
                       });
}

TEST_F (CustomLook, DrawableButtonUsesItsColourOrTheAccent)
{
    // Pressed wins over highlighted ("unset, pressed" has both flags set). A background colour set
    // on the button replaces the accent in every state.
    const struct
    {
        const char* name;
        bool colourSet, enabled, highlighted, down;
        juce::Colour expected;
    } cases[] = {
        { "unset", false, true, false, false, accentColour },
        { "own colour", true, true, false, false, removeButtonColour },
        { "unset, under the mouse", false, true, true, false, accentColour.brighter (0.08f) },
        { "unset, pressed", false, true, true, true, accentColour.darker (0.1f) },
        { "own colour, pressed", true, true, false, true, removeButtonColour.darker (0.1f) },
        { "unset, disabled", false, false, false, false, accentColour.withAlpha (juce::uint8 { 128 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::DrawableButton button ("Export", juce::DrawableButton::ImageOnButtonBackground);
        button.setSize (160, 40);
        button.setEnabled (c.enabled);

        // Setting backgroundColourId is what moves the fill from the accent to the button's own
        // colour.
        if (c.colourSet)
            button.setColour (juce::DrawableButton::backgroundColourId, removeButtonColour);

        // The bottom row shows the gradient's own colour (lighter towards the top).
        const auto image = paintDrawableButton (look, button, c.highlighted, c.down);
        // Row 39 is the bottom row of the 40-pixel button, where the gradient shows its base
        // colour. A tolerance of 3 absorbs the gradient steps.
        EXPECT_TRUE (pixelNear (image, 20, 39, c.expected, 3));
        // The gradient is lighter near the top, so red at row 6 must exceed red at row 39.
        EXPECT_GT (pixelAt (image, 20, 6).getRed(), pixelAt (image, 20, 39).getRed());
    }
}

TEST_F (CustomLook, DrawableButtonCentresIconAndTextAndDimsThemWhenDisabled)
{
    juce::DrawableButton button ("Export", juce::DrawableButton::ImageOnButtonBackground);
    button.setSize (160, 40);
    const auto icon = getPlayIcon();
    button.setImages (icon.get());

    const auto font = getCustomFont (5);
    // The icon and text are centred as one block: the text width plus 26 for the icon and gap. If
    // the text were 50 wide, iconX would be (160 - 76) / 2 = 42.
    const auto iconX = static_cast<int> ((160.0f - (font.getStringWidthFloat ("Export") + 26.0f)) * 0.5f);
    // Eight pixels into the icon and at mid-height lands inside the play triangle.
    const auto iconBody = juce::Point<int> (iconX + 8, 20); // inside the play triangle

    const auto enabled = paintDrawableButton (look, button, false, false);
    EXPECT_EQ (pixelAt (enabled, iconBody.x, iconBody.y), textColour);
    // The search starts 20 pixels past the icon so the icon is not counted as text. Text is
    // expected 26 to 29 pixels after iconX.
    const auto textStart = leftmostPixelOf (enabled, { iconX + 20, 0, 100, 40 }, textColour);
    EXPECT_GE (textStart, iconX + 26);
    EXPECT_LE (textStart, iconX + 29);

    // Disabled: half-white icon and text over the half-transparent background.
    button.setEnabled (false);
    const auto disabled = paintDrawableButton (look, button, false, false);
    // Half-white over a half-transparent background composites to 0.5 + 0.5 × 0.5 = 0.75 alpha,
    // about 191.
    EXPECT_NEAR (pixelAt (disabled, iconBody.x, iconBody.y).getAlpha(), 191, 3);
    // The disabled text never reaches an alpha of 200 anywhere in its box.
    EXPECT_LT (largestAlpha (disabled, { iconX + 26, 12, 60, 16 }), 200);
}

TEST_F (CustomLook, DrawableButtonWithoutIconCentresItsText)
{
    juce::DrawableButton button ("Remove", juce::DrawableButton::ImageOnButtonBackground);
    button.setSize (160, 40);
    const auto image = paintDrawableButton (look, button, false, false);
    // With no icon the block is the text alone, so it should start at (160 − width) / 2, within 2
    // pixels.
    const auto textWidth = getCustomFont (5).getStringWidthFloat ("Remove");
    EXPECT_NEAR (leftmostPixelOf (image, { 0, 0, 160, 40 }, textColour), (160.0f - textWidth) / 2.0f, 2.0f);
}

// One popup row of 200 x 40 painted by the look-and-feel.
juce::Image paintPopupRow (juce::LookAndFeel_V4& look, const juce::PopupMenu::Item& item, bool highlighted, int height = 40)
{
    // Paints the full 200-wide row at the given height, with default options.
    return paintImage (200, height, [&] (juce::Graphics& g)
                       {
                           look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, height }, highlighted, item, {});
                       });
}

// The item ID matters: these tests treat ID 1 as the first item of a menu.
juce::PopupMenu::Item popupItem (int id, const juce::String& text)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    return item;
}

TEST_F (CustomLook, PopupRowsRoundTheFirstAndLastItemsCorners)
{
    // The first item is ID 1, and the last is marked by shouldBreakAfter. When an item is both,
    // only the top is rounded. An item with a higher ID is never rounded, even when it is the
    // first one painted.
    const struct
    {
        const char* name;
        int id;
        bool last, highlighted;
        bool topRounded, bottomRounded;
    } cases[] = {
        { "first item", 1, false, false, true, false },
        { "last of its column", 4, true, false, false, true },
        { "first and last: the first wins", 1, true, true, true, false },
        { "any other item", 2, false, true, false, false },
        { "any other item, numbered from 2", 7, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto item = popupItem (c.id, "Climax");
        // shouldBreakAfter marks the item as the last of its column.
        item.shouldBreakAfter = c.last;
        const auto image = paintPopupRow (look, item, c.highlighted);
        // A highlighted row fills with controlColour, any other row with backgroundDarkColour.
        const auto fill = c.highlighted ? controlColour : backgroundDarkColour;

        EXPECT_TRUE (pixelNear (image, 100, 20, fill));
        // The four probes sit two pixels in from each corner. A transparent probe means that
        // corner is rounded.
        EXPECT_EQ (pixelAt (image, 2, 1).getAlpha() == 0, c.topRounded);
        EXPECT_EQ (pixelAt (image, 197, 1).getAlpha() == 0, c.topRounded);
        EXPECT_EQ (pixelAt (image, 2, 38).getAlpha() == 0, c.bottomRounded);
        EXPECT_EQ (pixelAt (image, 197, 38).getAlpha() == 0, c.bottomRounded);
    }
}

TEST_F (CustomLook, PopupRowTextIsGreyForEveryItemAndMakesRoomForAnIcon)
{
    // The item is disabled, yet its text is the same grey as an enabled item, and no white appears
    // anywhere in the row.
    auto disabled = popupItem (3, "Build Up");
    disabled.isEnabled = false;
    const auto plain = paintPopupRow (look, disabled, false);
    EXPECT_TRUE (containsColour (plain, { 0, 0, 200, 40 }, secondaryTextColour));
    EXPECT_FALSE (containsColour (plain, { 0, 0, 200, 40 }, textColour));
    // Without an icon the text starts within 4 pixels of the left edge.
    EXPECT_LE (leftmostPixelOf (plain, { 0, 0, 200, 40 }, secondaryTextColour), 4);

    auto withIcon = popupItem (3, "Build Up");
    withIcon.image = getPartTypeIcon (1);
    const auto image = paintPopupRow (look, withIcon, false);
    // The icon's white dot sits in the square at the left; the text starts at r.x + r.height.
    EXPECT_TRUE (containsColour (image, { 6, 6, 28, 28 }, textColour));
    // The search starts at x 36, past the 40-pixel icon square. Text begins at r.x + r.height =
    // 40, plus up to 3 pixels of bearing.
    const auto textStart = leftmostPixelOf (image, { 36, 0, 164, 40 }, secondaryTextColour);
    EXPECT_GE (textStart, 40);
    EXPECT_LE (textStart, 43);
}

TEST_F (CustomLook, PopupItemsAndSeparatorsAre40PixelsHigh)
{
    // Separators get the same 40-pixel height as items.
    for (const auto separator : { false, true })
    {
        // The width starts at 123 and must come back unchanged: only the height is set.
        int width = 123;
        int height = 0;
        // The standard item height of 17 passed in does not change the result.
        look.getIdealPopupMenuItemSize ("Open Project", separator, 17, width, height);
        EXPECT_EQ (height, 40);
        EXPECT_EQ (width, 123);
    }
}

TEST_F (CustomLook, MenuBarHasFixedItemsOnItsPanel)
{
    juce::MenuBarComponent bar;
    // The bar is 32 high, and every item is 60 wide whatever its index or title length.
    EXPECT_EQ (look.getDefaultMenuBarHeight(), 32);
    EXPECT_EQ (look.getMenuBarItemWidth (bar, 0, "File"), 60);
    EXPECT_EQ (look.getMenuBarItemWidth (bar, 3, "A menu title much longer than sixty pixels"), 60);
    EXPECT_FLOAT_EQ (look.getMenuBarFont (bar, 0, "File").getHeight(), 12.0f);

    const auto background = paintImage (300, 32, [&] (juce::Graphics& g)
                                        {
                                            look.drawMenuBarBackground (g, 300, 32, false, bar);
                                        });
    EXPECT_TRUE (pixelNear (background, 150, 16, panelColour));

    const struct
    {
        bool overItem, open;
        bool lit;
    } cases[] = { { false, false, false }, { true, false, true }, { false, true, true } };

    // An item is lit when the mouse is over it or its menu is open, and transparent otherwise.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (static_cast<int> (c.overItem)) + juce::String (static_cast<int> (c.open)));
        const auto item = paintImage (60, 32, [&] (juce::Graphics& g)
                                      {
                                          // Item index 0, with the mouse reported as over the bar
                                          // in every case.
                                          look.drawMenuBarItem (g, 60, 32, 0, "File", c.overItem, c.open, true, bar);
                                      });
        // x 5 lies left of the text, so it shows only the item's fill.
        EXPECT_TRUE (pixelNear (item, 5, 16, c.lit ? controlColour : transparentBlackColour));
        EXPECT_TRUE (containsColour (item, { 15, 8, 30, 16 }, textColour));
    }
}

juce::Image paintComboBox (juce::LookAndFeel_V4& look, juce::ComboBox& box, bool down = false)
{
    return paintImage (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g)
                       {
                           // The box is drawn over its whole area from the origin, with the button
                           // rectangle set to the full box.
                           look.drawComboBox (g, box.getWidth(), box.getHeight(), down, 0, 0, box.getWidth(), box.getHeight(), box);
                       });
}

TEST_F (CustomLook, ComboBoxTextStartsAfterASquareAsWideAsTheBoxIsHigh)
{
    juce::ComboBox box;
    // IDs start at 1, so index 2 selects "Climax".
    box.addItemList ({ "Start", "Build Up", "Climax" }, 1);
    box.setSelectedItemIndex (2, juce::dontSendNotification);

    // Two heights show that the text offset follows the height, because the icon square is as wide
    // as the box is high.
    for (const auto height : { 40, 28 })
    {
        SCOPED_TRACE (height);
        box.setSize (220, height);
        const auto image = paintComboBox (look, box);
        const auto textStart = leftmostPixelOf (image, { 0, 0, 220, height }, textColour);
        // For height 40 the text starts at x 41 to 44, and for height 28 at x 29 to 32.
        EXPECT_GE (textStart, height + 1);
        EXPECT_LE (textStart, height + 4);
        // The top edge row is controlColour, while three rows down is the dark fill.
        EXPECT_TRUE (pixelNear (image, 110, 0, controlColour));
        EXPECT_TRUE (pixelNear (image, 110, 3, backgroundDarkColour));
        // x 10 at mid-height is inside the empty icon square, which shows only the fill.
        EXPECT_TRUE (pixelNear (image, 10, height / 2, backgroundDarkColour)); // the empty icon square
    }

    // When the box is pressed, its interior becomes panelColour darkened by 0.1.
    EXPECT_TRUE (pixelNear (paintComboBox (look, box, true), 110, 3, panelColour.darker (0.1f)));

    // The label never shows: the look-and-feel leaves it without bounds.
    juce::Label label;
    // With the label left empty, only drawComboBox shows the selected text.
    look.positionComboBoxText (box, label);
    EXPECT_TRUE (label.getBounds().isEmpty());
}

juce::Image paintSlider (juce::LookAndFeel_V4& look, juce::Slider& slider, float position, int imageWidth)
{
    // The image can be wider than the slider (320 against 300), which shows where drawing stops.
    return paintImage (imageWidth, slider.getHeight(), [&] (juce::Graphics& g)
                       {
                           // The position is in pixels; the min and max positions, passed as 0,
                           // play no part in these tests.
                           look.drawLinearSlider (g, 0, 0, slider.getWidth(), slider.getHeight(), position, 0.0f, 0.0f,
                                                  juce::Slider::LinearHorizontal, slider);
                       });
}

TEST_F (CustomLook, SliderThumbStaysWithinTheWidth)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (300, 40);
    slider.setRange (0.0, 600.25);

    const struct
    {
        float position;
        // The thumb is 5 wide and centred on the position: 100 gives a left edge of 98. Positions
        // of 1 and −50 clamp to 0, 299 gives 297, and 400 gives 300.
        int thumbLeft; // the thumb covers [thumbLeft, thumbLeft + 5)
    } cases[] = { { 100.0f, 98 }, { 1.0f, 0 }, { -50.0f, 0 }, { 299.0f, 297 }, { 400.0f, 300 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto image = paintSlider (look, slider, c.position, 320);
        EXPECT_TRUE (pixelNear (image, c.thumbLeft + 2, 12, panelColour));
        // Seven pixels past the left edge lies outside the 5-pixel thumb, so that pixel must be
        // transparent.
        EXPECT_EQ (pixelAt (image, c.thumbLeft + 7, 12).getAlpha(), 0);

        // The left-side check runs only when there are at least 5 pixels to the thumb's left.
        if (c.thumbLeft >= 5)
        {
            EXPECT_EQ (pixelAt (image, c.thumbLeft - 3, 12).getAlpha(), 0);
        }
    }

    // The track runs across the whole width under the thumb.
    const auto image = paintSlider (look, slider, 100.0f, 320);
    // At row 20 the track covers x 200 but not x 305, which is past the slider's 300 width.
    EXPECT_TRUE (pixelNear (image, 200, 20, panelColour));
    EXPECT_EQ (pixelAt (image, 305, 20).getAlpha(), 0);

    const auto layout = look.getSliderLayout (slider);
    // The slider gets the whole component, and no area is set aside for a text box.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 300, 40));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

TEST_F (CustomLook, SliderThumbDarkensWhileTheMouseIsDownOnIt)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (300, 40);
    slider.setRange (0.0, 600.0);
    // The look is attached so that mouse handling on the slider goes through it. It is detached
    // again before the test ends.
    slider.setLookAndFeel (&look);

    {
        // Scoped so the mouse is released and gone before the look is detached.
        test::TestMouse mouse (slider);
        mouse.press ({ 150.0f, 20.0f });
        // Stops the test if the press did not register, since the colour check depends on it.
        ASSERT_TRUE (slider.isMouseButtonDown());
        const auto pressed = paintSlider (look, slider, 150.0f, 300);
        // While the mouse is down, the thumb at x 149 turns controlDarkColour.
        EXPECT_TRUE (pixelNear (pressed, 149, 12, controlDarkColour));
        mouse.release ({ 150.0f, 20.0f });
    }

    slider.setLookAndFeel (nullptr);
}

TEST_F (CustomLook, SliderLabelsShowValueAndLengthAsTimes)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (600, 60);
    slider.setRange (0.0, 600.25);
    // The value (65.5) and the range length (600.25) are drawn as times in the bottom-left and
    // bottom-right corners. The middle of the bottom strip stays empty.
    slider.setValue (65.5);

    const auto image = paintSlider (look, slider, 60.0f, 600);
    EXPECT_TRUE (containsColour (image, { 0, 45, 100, 15 }, textColour));
    EXPECT_TRUE (containsColour (image, { 500, 45, 100, 15 }, textColour));
    EXPECT_FALSE (containsColour (image, { 120, 45, 360, 15 }, textColour));
}

TEST_F (CustomLook, CallOutBoxIsATranslucentBrighterControlColour)
{
    // Ties the literal to the palette-derived colour, so the pixel check below can compare against
    // a fixed value.
    EXPECT_EQ (juce::Colour (0x994a4c64), controlColour.brighter (0.2f).withAlpha (juce::uint8 { 0x99 }));

    juce::Component parent;
    parent.setLookAndFeel (&look);
    parent.setSize (400, 300);
    juce::Component content;
    content.setSize (200, 100);

    {
        // The arrow points at a 20 × 20 target inside the parent, which also supplies the look.
        juce::CallOutBox box (content, { 190, 10, 20, 20 }, &parent);
        box.setVisible (true);
        // The box has a border of 6 and a corner radius of 8.
        EXPECT_EQ (look.getCallOutBoxBorderSize (box), 6);
        EXPECT_FLOAT_EQ (look.getCallOutBoxCornerSize (box), 8.0f);

        const auto image = test::renderComponent (parent);
        // The content's bounds are relative to the box, so adding the box's position gives its
        // centre in parent coordinates.
        const auto inside = content.getBounds().getCentre() + box.getPosition();
        EXPECT_TRUE (pixelNear (image, inside.x, inside.y, juce::Colour (0x994a4c64), 2));
    }

    // Detached before the fixture's look is destroyed.
    parent.setLookAndFeel (nullptr);
}

TEST_F (CustomLook, AlertFontsAndButtonHeight)
{
    // Alert buttons are 40 high. The title, message and general alert fonts are 24, 18 and 12
    // high.
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 40);
    EXPECT_FLOAT_EQ (look.getAlertWindowTitleFont().getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (look.getAlertWindowFont().getHeight(), 12.0f);
}

} // namespace
} // namespace orlavo

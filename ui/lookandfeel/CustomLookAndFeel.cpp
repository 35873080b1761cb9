/*
 * Paints the application's own controls: buttons, toggle switches, drawable buttons, alert boxes,
 * popup menus, the menu bar, combo boxes, linear sliders and call-out boxes. Each override paints
 * from the shared palette colours and sizes given by getCustomFont, mostly as 8-pixel rounded
 * rectangles. Fixed sizes for alert buttons, menu items and the menu bar replace the framework's
 * measured ones. The combo box text and the slider labels are painted directly rather than through
 * the framework's own label components.
 */
#include "ui/lookandfeel/CustomLookAndFeel.h"

#include "model/Palette.h"
#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

CustomLookAndFeel::CustomLookAndFeel()
{
    // With a transparent popup background, only the rounded fill of drawPopupMenuBackground
    // colours the menu, so its corners stay clear.
    setColour (juce::PopupMenu::backgroundColourId, transparentBlackColour);
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    auto colour = controlColour;

    // A pressed button darkens, and that takes precedence over the highlight.
    if (isDown)
        colour = controlColour.darker (0.1f);
    else if (isHighlighted)
        colour = controlColour.brighter (0.04f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 8.0f);
}

juce::Font CustomLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getCustomFont (5);
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getCustomFont (5));
    g.setColour (textColour.withAlpha (enabledAlpha (button)));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto alpha = enabledAlpha (button);
    // Centres a 20-pixel track vertically; integer division gives top 5 for a 30-pixel button and
    // 2 for a 25-pixel one.
    const auto top = static_cast<float> ((button.getHeight() - 20) / 2);
    const auto on = button.getToggleState();

    g.setColour (controlColour.withAlpha (alpha));
    // A 32 × 20 outline with a radius of 10 forms a pill.
    g.drawRoundedRectangle (0.0f, top, 32.0f, 20.0f, 10.0f, 1.0f);

    if (on)
    {
        g.setColour (accentColour.withAlpha (alpha));
        g.fillRoundedRectangle (1.0f, top + 1.0f, 30.0f, 18.0f, 8.0f);
    }

    g.setColour (textColour.withAlpha (alpha));
    // The 16-pixel knob sits at x 2 when off and at x 14 when on, which leaves 2 pixels to the
    // track's right edge at 32.
    g.fillEllipse (on ? 14.0f : 2.0f, top + 2.0f, 16.0f, 16.0f);

    g.setFont (getCustomFont (5));
    g.drawFittedText (button.getButtonText(), { 40, 0, button.getWidth() - 28 - 6, button.getHeight() },
                      juce::Justification::left, 1);
}

void CustomLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isHighlighted, bool isDown)
{
    auto background = button.findColour (juce::DrawableButton::backgroundColourId, false);

    // A transparent background colour is replaced by the accent colour.
    if (background == transparentBlackColour)
        background = accentColour;

    if (isDown)
        background = background.darker (0.1f);
    else if (isHighlighted)
        background = background.brighter (0.08f);

    // A disabled button keeps its colour at half opacity.
    if (! button.isEnabled())
        background = background.withAlpha (juce::uint8 { 128 });

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto bounds = button.getLocalBounds().toFloat();

    // The gradient runs from the background at the bottom to a colour 20 % brighter at the top.
    g.setGradientFill (juce::ColourGradient (background, 0.0f, bounds.getHeight(),
                                             background.brighter (0.2f), 0.0f, 0.0f, false));
    g.fillRoundedRectangle (bounds, 8.0f);

    {
        // A one-pixel light rim along the top and the sides, open at the bottom.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addRoundedRectangle (bounds, 8.0f);
        // Clipping to the rounded shape keeps the rim's shadow inside the button.
        g.reduceClipRegion (outline);

        juce::Path ring;
        ring.setUsingNonZeroWinding (false);
        ring.addRoundedRectangle (bounds, 8.0f);
        // With even-odd winding the ring is the area between the two shapes. The inner one starts
        // 1 pixel in from the top and the sides but reaches the outer bottom, so no rim forms
        // there.
        ring.addRoundedRectangle (1.0f, 1.0f, bounds.getWidth() - 2.0f, bounds.getHeight() - 1.0f, 8.0f);
        // A light shadow of radius 1, moved down by 1 pixel, draws the rim.
        juce::DropShadow (textColour.withAlpha (juce::uint8 { 76 }), 1, { 0, 1 }).drawForPath (g, ring);
    }

    const auto text = button.getButtonText();
    const auto textColourNow = textColour.withAlpha (button.isEnabled() ? juce::uint8 { 255 } : juce::uint8 { 128 });
    const auto font = getCustomFont (5);
    g.setFont (font);

    if (auto* icon = button.getNormalImage())
    {
        // The icon, a 6-pixel gap and the text, centred as one group.
        const auto textWidth = font.getStringWidthFloat (text);
        // On a 200-pixel button with 80-pixel text, the group is 106 pixels wide, so x = 47: the
        // icon spans 47 to 67 and the text starts at 73.
        const auto x = static_cast<int> ((static_cast<float> (width) - (textWidth + 20.0f + 6.0f)) * 0.5f);
        drawDrawableWithin (g, { static_cast<float> (x), static_cast<float> ((height - 20) / 2), 20.0f, 20.0f },
                            icon, textColourNow.getFloatAlpha());
        g.setColour (textColourNow);
        g.drawFittedText (text, { x + 20 + 6, 0, width, height }, juce::Justification::left, 1);
    }
    else
    {
        g.setColour (textColourNow);
        g.drawFittedText (text, { 0, 0, width, height }, juce::Justification::centred, 1);
    }
}

//==============================================================================
void CustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (controlColour);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (backgroundDarkColour);
    g.fillRoundedRectangle (bounds.reduced (1.0f), 8.0f);

    // The text is inset 48 pixels on each side; jmax keeps a narrow box from getting a negative
    // width.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + 48, textArea.getY(), juce::jmax (0, textArea.getWidth() - 96),
                                              juce::jmax (0, textArea.getHeight()))
                            .toFloat());
}

int CustomLookAndFeel::getAlertWindowButtonHeight()
{
    return 40;
}

juce::Font CustomLookAndFeel::getAlertWindowTitleFont()
{
    return getCustomFont (2);
}

juce::Font CustomLookAndFeel::getAlertWindowMessageFont()
{
    return getCustomFont (3);
}

juce::Font CustomLookAndFeel::getAlertWindowFont()
{
    return getCustomFont (6);
}

//==============================================================================
void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (controlColour);
    // The fill is inset 1.5 pixels at the top and the bottom; jmax keeps a very short menu from
    // getting a negative height.
    g.fillRoundedRectangle (0.0f, 1.5f, static_cast<float> (width), juce::jmax (0.0f, static_cast<float> (height) - 3.0f), 8.0f);
}

void CustomLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                      const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    // Each row is inset 1 pixel on the sides and 0.5 pixel at the top, so neighbouring rows keep a
    // thin gap.
    const juce::Rectangle<float> r (static_cast<float> (area.getX()) + 1.0f, static_cast<float> (area.getY()) + 0.5f,
                                    static_cast<float> (juce::jmax (0, area.getWidth() - 2)),
                                    static_cast<float> (juce::jmax (0, area.getHeight() - 1)));

    g.setColour (isHighlighted ? controlColour : backgroundDarkColour);

    // The first item rounds the menu's top corners and the last of a column its bottom ones.
    if (item.itemID == 1 || item.shouldBreakAfter)
    {
        // An item that is both first and last gets only its top corners rounded, because the top
        // test wins.
        const auto top = item.itemID == 1;
        juce::Path row;
        // The four flags choose the top-left, top-right, bottom-left and bottom-right corners.
        row.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 8.0f, 8.0f, top, top, ! top, ! top);
        g.fillPath (row);
    }
    else
    {
        g.fillRect (r);
    }

    auto textX = static_cast<int> (r.getX());

    if (item.image != nullptr)
    {
        // The icon is a square inset 6 pixels, 28 pixels on a 40-pixel row; the text then starts
        // one row-height in.
        drawDrawableWithin (g, { r.getX() + 6.0f, r.getY() + 6.0f, r.getHeight() - 12.0f, r.getHeight() - 12.0f },
                            item.image.get(), 1.0f);
        textX = static_cast<int> (r.getX() + r.getHeight());
    }

    g.setColour (secondaryTextColour);
    g.setFont (getCustomFont (5));
    g.drawFittedText (item.text, { textX, static_cast<int> (r.getY()), static_cast<int> (r.getWidth()), static_cast<int> (r.getHeight()) },
                      juce::Justification::left, 1);
}

void CustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int&, int& idealHeight)
{
    // Every item is 40 pixels high whatever its text.
    idealHeight = 40;
}

void CustomLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.setColour (panelColour);
    g.fillRect (0, 0, width, height);
}

int CustomLookAndFeel::getDefaultMenuBarHeight()
{
    return 32;
}

int CustomLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent&, int, const juce::String&)
{
    // Each menu bar item is 60 pixels wide whatever its text.
    return 60;
}

juce::Font CustomLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return getCustomFont (6);
}

void CustomLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                         bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // The rounded highlight shows while the item's menu is open or the mouse is over it.
    if (isMenuOpen || isMouseOverItem)
    {
        g.setColour (controlColour);
        g.fillRoundedRectangle (2.0f, 2.0f, static_cast<float> (juce::jmax (0, width - 4)),
                                static_cast<float> (juce::jmax (0, height - 4)), 8.0f);
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.setColour (textColour);
    g.drawFittedText (itemText, { 0, 0, width, height }, juce::Justification::centred, 1);
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                      juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto innerWidth = juce::jmax (0.0f, w - 2.0f);
    const auto innerHeight = juce::jmax (0.0f, h - 2.0f);

    g.setColour (controlColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    // Mouse-over lightens the inside to the panel colour; a pressed box uses a darker panel colour
    // instead.
    auto inner = box.isMouseOver (false) ? panelColour : backgroundDarkColour;

    if (isButtonDown)
        inner = panelColour.darker (0.1f);

    g.setColour (inner);
    g.fillRoundedRectangle (1.0f, 1.0f, innerWidth, innerHeight, 8.0f);

    // The chevron's points lie 20, 15 and 10 pixels left of the inner right edge, 5 pixels tall
    // around the middle; an inner height of 38 puts the middle at 20.
    const auto middle = innerHeight / 2.0f + 1.0f;
    juce::Path arrow;
    arrow.startNewSubPath (innerWidth + 1.0f - 20.0f, middle - 2.5f);
    arrow.lineTo (innerWidth + 1.0f - 15.0f, middle + 2.5f);
    arrow.lineTo (innerWidth + 1.0f - 10.0f, middle - 2.5f);
    g.setColour (secondaryTextColour);
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setFont (getComboBoxFont (box));
    g.setColour (textColour);
    // The text starts one box-height plus a pixel from the left.
    g.drawFittedText (box.getText(), { height + 1, 1, static_cast<int> (innerWidth), static_cast<int> (innerHeight) },
                      juce::Justification::left, 1);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getCustomFont (5);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox&, juce::Label&)
{
    // The box's own label keeps empty bounds and never shows: drawComboBox paints the text.
}

//==============================================================================
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                          float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (panelColour);
    // A 3-pixel track is centred vertically across the full width.
    g.fillRoundedRectangle (static_cast<float> (x), static_cast<float> (y) + (h - 3.0f) * 0.5f, w, 3.0f, 1.5f);

    // The 5-pixel thumb starts at the position less half its width, kept inside the control's
    // width (so at the far end it may stick out to the right).
    const auto thumbX = juce::jmin (juce::jmax (0.0, static_cast<double> (sliderPos) - 2.5), static_cast<double> (width));
    g.setColour (slider.isMouseButtonDown() ? controlDarkColour : panelColour);
    // The thumb spans the middle half of the height and darkens while the mouse button is down; a
    // position of 100 gives x 97.5.
    g.fillRoundedRectangle (static_cast<float> (thumbX), static_cast<float> (y) + h / 4.0f, 5.0f, h / 2.0f, 1.25f);

    // Passes three quarters of the height, 30 for a 40-pixel slider.
    drawSliderTimeLabels (g, slider, width, height, static_cast<int> (h * 0.75f), textColour);
}

juce::Slider::SliderLayout CustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return fullSliderLayout (slider);
}

//==============================================================================
void CustomLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    // An alpha of 0x99 is 60 %, over a colour 20 % brighter than the controls.
    g.setColour (controlColour.brighter (0.2f).withAlpha (juce::uint8 { 0x99 }));
    g.fillPath (path);
}

int CustomLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 6;
}

float CustomLookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 8.0f;
}

} // namespace orlavo

#pragma once

#include "ui/lookandfeel/LookAndFeelDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlavo
{

// The application's dark look: text, toggle and drawable buttons, alert boxes, popup menus, the
// menu bar, combo boxes, linear sliders and call-out boxes, in the palette's colours and the
// embedded Inter Display typefaces. Everything else is LookAndFeel_V4's.
//
// Owners (the root component installs one as the default, each page owns another) set
// TextButton::textColourOnId and textColourOffId on it, and detach it from their children
// (setLookAndFeel (nullptr)) before it is destroyed. Message thread only.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Popup-menu windows stay transparent outside the rounded background drawn here: the
    // framework makes a menu window opaque only when its background colour is opaque.
    CustomLookAndFeel();
    ~CustomLookAndFeel() override = default;

    // Buttons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    // Drawable buttons: an accent (or the button's backgroundColourId) gradient with the icon
    // and text centred as a group. The framework asks this only of buttons whose style draws no
    // button background (any style but ImageOnButtonBackground); such a button also shows its
    // current image as a child component of its own.
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isHighlighted, bool isDown) override;

    // Alert boxes: no icon, 48 pixels of margin beside the text.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Popup menus (rows 40 pixels high, separators included) and the menu bar.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    int getDefaultMenuBarHeight() override;
    int getMenuBarItemWidth (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;

    // Combo boxes: the text starts after a square as wide as the box is high, left for an icon.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Linear sliders whose values are seconds.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Call-out boxes: a translucent rounded box, no shadow and no outline.
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};

} // namespace orlavo

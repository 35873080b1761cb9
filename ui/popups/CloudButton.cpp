/*
 * Pill-shaped toggle button that tracks hovering itself and forwards pointer entry to onHover. It
 * paints a two-colour gradient pill whose alpha is full while it is hovered or toggled on, and 70
 * % otherwise. Then it lets the base class paint over the pill through its look-and-feel.
 */
#include "ui/popups/CloudButton.h"

#include "model/Palette.h"
#include "ui/popups/CloudLayout.h"

namespace orlavo
{

CloudButton::CloudButton (const juce::String& label, int index)
    : juce::TextButton (label),
      colourIndex (index)
{
}

void CloudButton::mouseEnter (const juce::MouseEvent& event)
{
    // The flag is set before the base call, so any repaint that call triggers already uses full
    // colour.
    hovered = true;
    juce::TextButton::mouseEnter (event);

    if (onHover)
        onHover();
}

void CloudButton::mouseExit (const juce::MouseEvent& event)
{
    // Leaving sends no callback; it only restores the dimmer alpha on the next paint.
    hovered = false;
    juce::TextButton::mouseExit (event);
}

void CloudButton::paint (juce::Graphics& g)
{
    const auto [topRight, bottomLeft] = cloudButtonGradient (colourIndex);
    const auto alpha = cloudButtonAlpha (hovered || getToggleState());
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Inset by 1.5 px so the 3 px outline, centred on the shape's edge, ends exactly at the
    // component's bounds.
    const juce::Rectangle<float> shape (1.5f, 1.5f, width - 3.0f, height - 3.0f);

    g.setGradientFill (juce::ColourGradient (topRight.withAlpha (alpha), width, 0.0f,
                                             bottomLeft.withAlpha (alpha), 0.0f, height, false));
    g.fillRoundedRectangle (shape, 20.0f);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.drawRoundedRectangle (shape, 20.0f, 3.0f);

    juce::TextButton::paint (g);
}

} // namespace orlavo

/*
 * Draws the combo box in CustomLookAndFeel's style, then draws an icon for the selected item in
 * the square on its left. The icon is chosen by item index.
 */
#include "ui/lookandfeel/PresetComboBoxLookAndFeel.h"

#include "ui/resources/EmbeddedResources.h"

namespace orlavo
{

void PresetComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                              int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    CustomLookAndFeel::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);

    // Below 13 pixels the icon's square would be empty or inverted.
    const auto side = static_cast<float> (height - 12);

    if (side <= 0.0f)
        return;

    // With no selection the index is -1. A null icon from getPartTypeIcon makes drawDrawableWithin
    // draw nothing.
    const auto icon = getPartTypeIcon (box.getSelectedItemIndex());
    // The icon has a 6-pixel margin: in a box 40 pixels high it fits a 28 x 28 square at (6,6).
    drawDrawableWithin (g, { 6.0f, 6.0f, side, side }, icon.get(), 1.0f);
}

} // namespace orlavo
